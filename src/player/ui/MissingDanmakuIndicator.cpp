/*
 * Shows a small note with one button whose meaning depends on the last showReason call. That call
 * stores the reason, action and busy state and derives the texts, tool tips and button state from
 * them. A click only emits a signal, so the owner does the work and then reports back through
 * showReason or clear.
 */
#include "player/ui/MissingDanmakuIndicator.h"

#include <QHBoxLayout>

#include "ui/Appearance.h"
#include "ui/Button.h"
#include "ui/TextField.h"

namespace {

// Amber: a warning that leaves the video playing, not the red of a failure that stops it.
const QColor kNoteColor = QColor(0xff, 0xc1, 0x4d);

}  // namespace

MissingDanmakuIndicator::MissingDanmakuIndicator(QWidget* parent)
    : BaseView(parent), label_(new TextField(tr("无弹幕"), this)), button_(new Button(this)) {
    setBgColor(QColor(0xff, 0xa0, 0x00, 0x38));
    setCornerRadius(6);
    setAttribute(Qt::WA_Hover);

    label_->setFont(Appearance::systemFont(13));
    label_->setTextColor(kNoteColor);
    label_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    button_->setButtonStyle(Button::Style::overlay);
    button_->setFont(Appearance::systemFont(12));
    button_->setFixedHeight(24);
    button_->setFocusPolicy(Qt::NoFocus);
    // Connected once: the action is read at the time of the click, so showReason can switch the
    // button's purpose without reconnecting.
    connect(button_, &Button::clicked, this, [this] {
        // A second request must not go out while one is pending.
        if (busy_) {
            return;
        }
        if (action_ == Action::openSetting) {
            emit settingRequested();
        } else {
            emit retryRequested();
        }
    });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 2, 3, 2);
    row->setSpacing(8);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    row->addWidget(button_, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Stays out of sight until the first showReason.
    hide();
}

// May be called repeatedly while the note is visible, for example with busy true when a retry
// starts and false when it fails.
void MissingDanmakuIndicator::showReason(const QString& reason, Action action, bool busy) {
    reason_ = reason;
    action_ = action;
    busy_ = busy;
    label_->setText(busy ? tr("正在重试…") : tr("无弹幕"));
    button_->setText(action == Action::openSetting ? tr("设置地址") : tr("重试"));
    // Follows the new text in both directions, since the two captions differ in length.
    button_->setMinimumWidth(button_->sizeHint().width());
    button_->setEnabled(!busy);
    // The whole note explains itself on hover, the button included.
    setToolTip(reason);
    label_->setToolTip(reason);
    button_->setToolTip(action == Action::openSetting ? tr("打开偏好设置，填写弹幕服务的地址")
                                                      : tr("再向弹幕服务请求这一集的弹幕"));
    adjustSize();
    show();
}

// Leaves the action and the texts as they are; the next showReason sets them again before the note
// reappears.
void MissingDanmakuIndicator::clear() {
    reason_.clear();
    busy_ = false;
    setToolTip(QString());
    hide();
}
