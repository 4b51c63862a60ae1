/*
 * Draws a button in one of several looks and picks its picture from an on/off state that the
 * program sets. The push style leaves size and painting to QPushButton, so the setters copy the
 * current picture into the base class's icon; the other styles ask currentImage() at paint time.
 * Those styles are painted in white tints whose strength follows hover, press and the enabled
 * state.
 */
#include "ui/Button.h"

#include <QPainter>
#include <QPainterPath>

Button::Button(QWidget* parent) : QPushButton(parent) {
    // Makes Qt repaint when the pointer enters or leaves; the hover tints in paintEvent depend on
    // it.
    setAttribute(Qt::WA_Hover);
}

Button::Button(const QString& title, QWidget* parent) : QPushButton(title, parent) {
    setAttribute(Qt::WA_Hover);
}

void Button::setButtonStyle(Style style) {
    style_ = style;
    setFlat(style != Style::push);
    if (style != Style::push)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    // sizeHint() depends on the style, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void Button::setImage(const QIcon& image) {
    image_ = image;
    if (style_ == Style::push) setIcon(currentImage());
    update();
}

void Button::setAlternateImage(const QIcon& image) {
    alternateImage_ = image;
    if (style_ == Style::push) setIcon(currentImage());
    update();
}

void Button::setState(bool on) {
    if (state_ == on) return;
    state_ = on;
    if (style_ == Style::push) setIcon(currentImage());
    update();
}

void Button::setCornerRadius(qreal radius) {
    cornerRadius_ = radius;
    update();
}

QIcon Button::currentImage() const {
    if (state_ && !alternateImage_.isNull()) return alternateImage_;
    return image_;
}

QSize Button::sizeHint() const {
    switch (style_) {
        case Style::push:
            return QPushButton::sizeHint();
        case Style::borderless:
            return {30, 30};
        case Style::overlay:
        case Style::square: {
            // Leaves 12 pixels on each side of the text and 6 above and below: text of 40 by 16
            // gives 64 by 28.
            const QFontMetrics metrics(font());
            return {metrics.horizontalAdvance(text()) + 24, metrics.height() + 12};
        }
    }
    return QPushButton::sizeHint();
}

void Button::paintEvent(QPaintEvent* event) {
    if (style_ == Style::push) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool hovered = underMouse() && isEnabled();
    const bool pressed = isDown();
    // The half-pixel inset centres the one-pixel outline on the pixels, which keeps its straight
    // edges sharp and inside the widget.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    if (style_ == Style::borderless) {
        const QIcon icon = currentImage();
        if (!icon.isNull()) {
            // The order decides: disabled wins over pressed, and pressed over hovered.
            painter.setOpacity(!isEnabled() ? 0.35 : pressed ? 0.6 : hovered ? 1.0 : 0.9);
            icon.paint(&painter, rect(), Qt::AlignCenter);
        }
        return;
    }

    QColor fill(255, 255, 255, 0);
    QColor border(255, 255, 255, 0);
    if (style_ == Style::overlay) {
        fill.setAlpha(pressed ? 80 : hovered ? 56 : 30);
        border.setAlpha(hovered ? 150 : 90);
    } else {  // square
        fill.setAlpha(pressed ? 60 : hovered ? 30 : 0);
        border.setAlpha(hovered || pressed ? 170 : 0);
    }
    QPainterPath path;
    path.addRoundedRect(bounds, cornerRadius_, cornerRadius_);
    painter.fillPath(path, fill);
    if (border.alpha() > 0) {
        painter.setPen(QPen(border, 1));
        painter.drawPath(path);
    }
    QRect content = rect();
    const QIcon icon = currentImage();
    if (!icon.isNull()) {
        // Keeps 4 pixels free above and below, so a height of 28 allows at most 20. With a side of
        // 16 the icon covers x 8 to 23, and the text is centred in what remains from 27 on.
        const int side = qMin(iconSize().height(), height() - 8);
        QRect iconRect(content.left() + 8, content.center().y() - side / 2, side, side);
        icon.paint(&painter, iconRect);
        content.setLeft(iconRect.right() + 4);
    }
    painter.setPen(isEnabled() ? QColor(Qt::white) : QColor(255, 255, 255, 110));
    painter.setFont(font());
    painter.drawText(content, Qt::AlignCenter, text());
}
