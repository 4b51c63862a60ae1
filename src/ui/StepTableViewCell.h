#pragma once

#include <functional>

#include "ui/Stepper.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"

// A row with a title, a value label and a stepper.
class StepTableViewCell : public TableViewCell {
    Q_OBJECT
public:
    using CallBack = std::function<void(StepTableViewCell*)>;

    explicit StepTableViewCell(QWidget* parent = nullptr);

    TextField* titleLabel() const { return titleLabel_; }
    Stepper* stepper() const { return stepper_; }
    TextField* valueLabel() const { return valueLabel_; }

    // Called when the stepper is pressed.
    const CallBack& onTouchStepperCallBack() const { return onTouchStepperCallBack_; }
    void setOnTouchStepperCallBack(CallBack callBack) { onTouchStepperCallBack_ = std::move(callBack); }

    void onTouchStepper();

private:
    TextField* titleLabel_;
    Stepper* stepper_;
    TextField* valueLabel_;
    CallBack onTouchStepperCallBack_;
};
