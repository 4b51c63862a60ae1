#pragma once

#include <functional>

#include "ui/Switch.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"

// A row with a title, a grey detail line and a switch.
class SwitchDetailTableViewCell : public TableViewCell {
    Q_OBJECT
public:
    using CallBack = std::function<void(SwitchDetailTableViewCell*)>;

    explicit SwitchDetailTableViewCell(QWidget* parent = nullptr);

    TextField* titleLabel() const { return titleLabel_; }
    TextField* subtitleLabel() const { return subtitleLabel_; }
    Switch* aSwitch() const { return aSwitch_; }

    // Called when the user toggles the switch.
    const CallBack& onTouchSliderCallBack() const { return onTouchSliderCallBack_; }
    void setOnTouchSliderCallBack(CallBack callBack) { onTouchSliderCallBack_ = std::move(callBack); }

    void onTouchSwitch();

private:
    TextField* titleLabel_;
    TextField* subtitleLabel_;
    Switch* aSwitch_;
    CallBack onTouchSliderCallBack_;
};
