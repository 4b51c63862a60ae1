#pragma once

#include <QCheckBox>
#include <functional>

#include "ui/TableViewCell.h"

// A row with a check box that carries its own title.
class SwitchTableViewCell : public TableViewCell {
    Q_OBJECT
public:
    using CallBack = std::function<void(SwitchTableViewCell*)>;

    explicit SwitchTableViewCell(QWidget* parent = nullptr);

    QCheckBox* aSwitch() const { return aSwitch_; }

    // Called when the user toggles the check box.
    const CallBack& onTouchSliderCallBack() const { return onTouchSliderCallBack_; }
    void setOnTouchSliderCallBack(CallBack callBack) { onTouchSliderCallBack_ = std::move(callBack); }

    void onTouchSwitch();

private:
    QCheckBox* aSwitch_;
    CallBack onTouchSliderCallBack_;
};
