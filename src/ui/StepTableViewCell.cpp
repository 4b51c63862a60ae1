/*
 * Lays out a title, a value text and a stepper, and forwards user steps to a callback. It does not
 * update the text itself; that is left to the callback.
 */
#include "ui/StepTableViewCell.h"

#include <QHBoxLayout>

StepTableViewCell::StepTableViewCell(QWidget* parent)
    : TableViewCell(parent),
      titleLabel_(new TextField(this)),
      stepper_(new Stepper(this)),
      valueLabel_(new TextField(this)) {
    valueLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 4, 12, 4);
    layout->setSpacing(8);
    layout->addWidget(titleLabel_, 1);
    layout->addWidget(valueLabel_);
    layout->addWidget(stepper_);
    connect(stepper_, &Stepper::valueChangedByUser, this, [this] { onTouchStepper(); });
}

void StepTableViewCell::onTouchStepper() {
    if (onTouchStepperCallBack_) {
        // Copied so the function survives being replaced during its own call.
        auto callBack = onTouchStepperCallBack_;
        callBack(this);
    }
}
