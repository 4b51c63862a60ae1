/*
 * Keeps a number within two limits and lets the user step it with a pair of stacked arrow buttons
 * or the Up and Down keys. Clicks and keys both go through stepBy, which wraps or clamps and then
 * emits valueChangedByUser. The setters clamp without a signal, so setting a value from code does
 * not come back as a user change.
 */
#include "ui/Stepper.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

Stepper::Stepper(QWidget* parent)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    setFocusPolicy(Qt::TabFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* button : {up_, down_}) {
        button->setArrowType(button == up_ ? Qt::UpArrow : Qt::DownArrow);
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(button);
    }
    connect(up_, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(down_, &QToolButton::clicked, this, [this] { stepBy(-1); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

double Stepper::bounded(double value) const {
    // Crossed limits give no range to clamp to, so the value passes unchanged, as when a minimum
    // of 200 is set while the maximum is still 100.
    return minValue_ <= maxValue_ ? qBound(minValue_, value, maxValue_) : value;
}

void Stepper::setMinValue(double value) {
    minValue_ = value;
    value_ = bounded(value_);
}

void Stepper::setMaxValue(double value) {
    maxValue_ = value;
    value_ = bounded(value_);
}

void Stepper::setValue(double value) {
    value_ = bounded(value);
}

void Stepper::stepBy(int steps) {
    double next = value_ + steps * increment_;
    // Wrapping lands on the opposite limit and drops the overshoot: with 0 to 100 and increment
    // 30, 90 steps to 0, not 20.
    if (valueWraps_ && minValue_ < maxValue_) {
        if (next > maxValue_)
            next = minValue_;
        else if (next < minValue_)
            next = maxValue_;
    }
    value_ = bounded(next);
    emit valueChangedByUser(value_);
}

void Stepper::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up)
        stepBy(1);
    else if (event->key() == Qt::Key_Down)
        stepBy(-1);
    else
        QWidget::keyPressEvent(event);
}
