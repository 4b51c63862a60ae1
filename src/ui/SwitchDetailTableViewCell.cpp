/*
 * Lays out a title above a smaller-priority detail line, with a switch spanning both rows at the
 * right, and passes clicks on the switch to one stored callback.
 */
#include "ui/SwitchDetailTableViewCell.h"

#include <QGridLayout>

#include "ui/Appearance.h"

SwitchDetailTableViewCell::SwitchDetailTableViewCell(QWidget* parent)
    : TableViewCell(parent),
      titleLabel_(new TextField(this)),
      subtitleLabel_(new TextField(this)),
      aSwitch_(new Switch(this)) {
    titleLabel_->setFont(Appearance::systemFont(17));
    subtitleLabel_->setTextColor(QColor(170, 170, 170));
    subtitleLabel_->setProperty("secondary", true);
    titleLabel_->setLineBreakMode(TextField::LineBreakMode::truncateTail);
    subtitleLabel_->setLineBreakMode(TextField::LineBreakMode::truncateTail);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(14, 8, 14, 8);
    layout->setVerticalSpacing(4);
    layout->addWidget(titleLabel_, 0, 0);
    layout->addWidget(subtitleLabel_, 1, 0);
    layout->addWidget(aSwitch_, 0, 1, 2, 1, Qt::AlignVCenter);
    layout->setColumnStretch(0, 1);
    // clicked comes from user action only, so setOn called from code does not run the callback.
    connect(aSwitch_, &Switch::clicked, this, [this] { onTouchSwitch(); });
}

void SwitchDetailTableViewCell::onTouchSwitch() {
    if (onTouchSliderCallBack_) {
        // Calling a copy keeps the running callable alive if it replaces the stored one.
        auto callBack = onTouchSliderCallBack_;
        callBack(this);
    }
}
