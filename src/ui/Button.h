#pragma once

#include <QIcon>
#include <QPushButton>

#include "ui/ControlAction.h"

// The one button class of the program. `push` is the toolkit's ordinary push button; the other
// styles are drawn by the button itself for use over the dark video picture.
class Button : public QPushButton {
    Q_OBJECT
public:
    enum class Style {
        push,        // the toolkit's push button
        borderless,  // image only, no bezel; dims while pressed, brightens while hovered
        overlay,     // text on a translucent rounded plate with a light outline, white text
        square,      // square text button; its border shows only while the pointer is inside
    };

    explicit Button(QWidget* parent = nullptr);
    explicit Button(const QString& title, QWidget* parent = nullptr);

    Style buttonStyle() const { return style_; }
    void setButtonStyle(Style style);

    // The image shown in the off state and the alternate image shown in the on state (a
    // two-state button); without an alternate image the image shows in both states.
    QIcon image() const { return image_; }
    void setImage(const QIcon& image);
    QIcon alternateImage() const { return alternateImage_; }
    void setAlternateImage(const QIcon& image);

    // Two-state value: false = off, true = on. Set by the program, not flipped by a press.
    bool state() const { return state_; }
    void setState(bool on);

    qreal cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(qreal radius);

    void setActionCallBack(ActionCallBack callBack) { ::setActionCallBack(this, std::move(callBack)); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon currentImage() const;

    Style style_ = Style::push;
    QIcon image_;
    QIcon alternateImage_;
    bool state_ = false;
    qreal cornerRadius_ = 4;
};
