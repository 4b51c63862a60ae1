/*
 * Wraps a check box in a row and passes the user's clicks on it to one stored callback; setChecked
 * from code emits no clicked and so stays silent.
 */
#include "ui/SwitchTableViewCell.h"

#include <QHBoxLayout>

#include "ui/Appearance.h"

SwitchTableViewCell::SwitchTableViewCell(QWidget* parent)
    : TableViewCell(parent), aSwitch_(new QCheckBox(this)) {
    aSwitch_->setFont(Appearance::systemFont(15));
    QPalette palette = aSwitch_->palette();
    palette.setColor(QPalette::WindowText, Appearance::textColor());
    aSwitch_->setPalette(palette);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 4, 12, 4);
    layout->addWidget(aSwitch_);
    layout->addStretch(1);
    connect(aSwitch_, &QCheckBox::clicked, this, [this] { onTouchSwitch(); });
}

void SwitchTableViewCell::onTouchSwitch() {
    if (onTouchSliderCallBack_) {
        // The copy outlives a callback that replaces itself during the call.
        auto callBack = onTouchSliderCallBack_;
        callBack(this);
    }
}
