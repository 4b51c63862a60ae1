#pragma once

#include <QLabel>

// The program's text label: system font 15 pt and the named colour "Color/textColor" (white
// when the colour is missing) unless the caller sets others.
class TextField : public QLabel {
    Q_OBJECT
public:
    enum class LineBreakMode {
        clip,          // one line, cut at the edge
        truncateTail,  // one line, ended with an ellipsis when too long; it yields width to others
        wordWrap,      // wrapped at word boundaries, inside a word only when it is longer than a line
    };

    explicit TextField(QWidget* parent = nullptr);
    explicit TextField(const QString& text, QWidget* parent = nullptr);

    // A label showing `text` with the same defaults.
    static TextField* labelWithString(const QString& text, QWidget* parent = nullptr);

    QColor textColor() const;
    void setTextColor(const QColor& color);

    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode);

    // The height `text` takes in `font` when wrapped as wordWrap labels wrap it at `width`.
    static qreal heightOfText(const QString& text, const QFont& font, qreal width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LineBreakMode lineBreakMode_ = LineBreakMode::clip;
};
