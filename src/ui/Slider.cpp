/*
 * Maps a range of real numbers onto an integer QSlider with 10000 ticks and keeps the exact value
 * beside it. Program changes go through setDoubleValue() and move the thumb under a flag that
 * silences reporting. User changes arrive through valueChanged with the flag down, and their value
 * is computed from the tick.
 */
#include "ui/Slider.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <cmath>

Slider::Slider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    QSlider::setRange(0, ticks());
    setTracking(false);
    // Arrow keys move by 100 ticks, 1% of the range, and page steps by 1000 ticks, 10%.
    setSingleStep(ticks() / 100);
    setPageStep(ticks() / 10);
    connect(this, &QSlider::valueChanged, this, [this](int tick) {
        if (settingValue_) return;
        value_ = valueForTick(tick);
        emit valueChangedByUser(value_);
    });
}

// In a range of 10 to 20, tick 2500 gives 12.5. An empty or reversed range gives the minimum.
double Slider::valueForTick(int tick) const {
    if (maxValue_ <= minValue_) return minValue_;
    return minValue_ + (maxValue_ - minValue_) * double(tick) / ticks();
}

// Rounds to the nearest tick, so the way back is not exact: in a range of 0 to 3, the value 1
// gives tick 3333, which stands for 0.9999.
int Slider::tickForValue(double value) const {
    if (maxValue_ <= minValue_ || !std::isfinite(value)) return 0;
    const double fraction = (value - minValue_) / (maxValue_ - minValue_);
    return int(std::lround(qBound(0.0, fraction, 1.0) * ticks()));
}

void Slider::setMinValue(double value) {
    minValue_ = value;
    setDoubleValue(value_);
}

void Slider::setMaxValue(double value) {
    maxValue_ = value;
    setDoubleValue(value_);
}

void Slider::setDoubleValue(double value) {
    if (!std::isfinite(value)) value = minValue_;
    // While the limits are reversed, the value is left alone. Moving from 0…1 to 5…10 passes
    // through 5…1, and the value is fitted once the maximum arrives.
    if (minValue_ <= maxValue_) value = qBound(minValue_, value, maxValue_);
    value_ = value;
    showValue();
}

// The flag covers both calls, since either may emit valueChanged, which would replace the exact
// value with the tick's and report a user change.
void Slider::showValue() {
    settingValue_ = true;
    setValue(tickForValue(value_));
    setSliderPosition(tickForValue(value_));
    settingValue_ = false;
}

void Slider::mousePressEvent(QMouseEvent* event) {
    // A press on the track outside the thumb moves the thumb there and starts dragging it, as the
    // style does for its "absolute set" button; that button is rarely the left one.
    const auto absolute =
        Qt::MouseButtons(style()->styleHint(QStyle::SH_Slider_AbsoluteSetButtons, nullptr, this));
    // Nothing is translated when the style already jumps on the left button or has no button for
    // it.
    if (event->button() == Qt::LeftButton && !(absolute & Qt::LeftButton) && absolute != Qt::NoButton) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect handle =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        if (!handle.contains(event->position().toPoint())) {
            Qt::MouseButton button = Qt::MiddleButton;
            // Picks the lowest button bit the style accepts.
            for (unsigned bit = 1; bit != 0 && bit <= unsigned(Qt::MaxMouseButton); bit <<= 1) {
                if (absolute & Qt::MouseButton(bit)) {
                    button = Qt::MouseButton(bit);
                    break;
                }
            }
            // The slider takes a press only when it is the one button down.
            QMouseEvent jump(
                event->type(), event->position(), event->scenePosition(), event->globalPosition(), button,
                (event->buttons() & ~Qt::MouseButtons(Qt::LeftButton)) | button, event->modifiers());
            QSlider::mousePressEvent(&jump);
            // Qt looks at the original event, so the outcome is copied back to it.
            event->setAccepted(jump.isAccepted());
            return;
        }
    }
    QSlider::mousePressEvent(event);
}
