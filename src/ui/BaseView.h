#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

// The background colour of any view. Reading gives the colour last set (absent when none is
// set); writing absent clears the background. A BaseView paints it with its corner shape; other
// widgets get it as an automatically filled palette background.
std::optional<QColor> bgColor(const QWidget* view);
void setBgColor(QWidget* view, const std::optional<QColor>& color);

// The plain view every custom view of the program derives from. Besides `bgColor` it can round
// its corners (all of them or a chosen few), shade its background with a vertical gradient and
// fade as a whole.
class BaseView : public QWidget {
    Q_OBJECT
public:
    enum Corner { topLeft = 1, topRight = 2, bottomLeft = 4, bottomRight = 8, allCorners = 15 };

    explicit BaseView(QWidget* parent = nullptr);

    std::optional<QColor> bgColor() const { return ::bgColor(this); }
    void setBgColor(const std::optional<QColor>& color) { ::setBgColor(this, color); }

    qreal cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(qreal radius);
    // Which corners `cornerRadius` rounds (a mask of Corner); all of them by default.
    int maskedCorners() const { return maskedCorners_; }
    void setMaskedCorners(int corners);

    // A vertical gradient painted instead of the plain background colour while set.
    void setVerticalGradient(const QColor& top, const QColor& bottom);
    void clearVerticalGradient();

    // Opacity of the whole view and its children, 0…1 (1 by default).
    qreal opacity() const;
    void setOpacity(qreal opacity);

    // The outline of the view's background: its rectangle with the masked corners rounded.
    QPainterPath backgroundPath() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal cornerRadius_ = 0;
    int maskedCorners_ = allCorners;
    std::optional<std::pair<QColor, QColor>> gradient_;
};
