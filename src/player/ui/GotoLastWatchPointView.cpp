/*
 * Runs a one-way sequence: show places the prompt outside the parent's left edge and slides it in,
 * the end of that slide starts the timer, and the timer or the button calls dismiss, which slides
 * it out and deletes it. Both slides go through slide, which keeps a single animation at a time.
 * The vertical position is recomputed from the parent's height at each step, so a resize is
 * followed even in mid-slide.
 */
#include "player/ui/GotoLastWatchPointView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QTimer>
#include <QVariantAnimation>

#include "player/ui/PlayerUIView.h"
#include "ui/Appearance.h"
#include "ui/Button.h"
#include "ui/TextField.h"

GotoLastWatchPointView::GotoLastWatchPointView(QWidget* parent)
    : BaseView(parent),
      timeLabel_(new TextField(this)),
      gotoButton_(new Button(QCoreApplication::translate("GotoLastWatchPointView", "跳转"), this)),
      dismissTimer_(new QTimer(this)) {
    setBgColor(QColor::fromRgbF(0, 0, 0, 0.3f));
    setCornerRadius(5);
    timeLabel_->setTextColor(Qt::white);
    gotoButton_->setButtonStyle(Button::Style::overlay);
    gotoButton_->setCornerRadius(3);
    gotoButton_->setFont(Appearance::systemFont(15));
    // Clicking must not take the keyboard focus from the widget that has it.
    gotoButton_->setFocusPolicy(Qt::NoFocus);
    connect(gotoButton_, &Button::clicked, this, &GotoLastWatchPointView::onTouchGotoButton);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addWidget(timeLabel_);
    layout->addWidget(gotoButton_);

    dismissTimer_->setSingleShot(true);
    connect(dismissTimer_, &QTimer::timeout, this, &GotoLastWatchPointView::dismiss);
    hide();
}

void GotoLastWatchPointView::setTimeString(const std::optional<QString>& text) {
    timeString_ = text;
    timeLabel_->setText(text.value_or(QString()));
    adjustSize();
}

// The position is a fraction of the length: 3000 seconds at 0.5 passes 1500 seconds to formatTime.
QString GotoLastWatchPointView::resumeText(double lengthSeconds, double position) {
    return QCoreApplication::translate("GotoLastWatchPointView", "上次观看时间：") +
           PlayerUIView::formatTime(lengthSeconds * position);
}

// In a parent 600 high, a prompt 50 high rests at 600 - 150 - 50 = 400. Without a parent there is
// nothing to measure from, so the result is 0.
int GotoLastWatchPointView::restingY() const {
    return parentWidget() ? parentWidget()->height() - kBottomDistance - height() : 0;
}

void GotoLastWatchPointView::show(QWidget* parent) {
    if (!parent) return;
    setParent(parent);
    // Lets eventFilter see the parent's resizes; dismiss takes the filter off again.
    parent->installEventFilter(this);
    // The size must be settled first, as both the start x and the resting y are computed from it.
    adjustSize();
    move(-width(), restingY());
    // Changing the parent leaves a widget hidden, so it has to be shown again.
    BaseView::show();
    raise();
    QPointer<GotoLastWatchPointView> weakSelf(this);
    slide(0, [weakSelf] {
        if (weakSelf && !weakSelf->dismissing_) {
            weakSelf->dismissTimer_->start(qMax(0, qRound(weakSelf->dismissDelay_ * 1000)));
        }
    });
}

void GotoLastWatchPointView::dismiss() {
    if (dismissing_) return;
    // This flag is not reset, so a second call does nothing and the slide out cannot be restarted.
    dismissing_ = true;
    dismissTimer_->stop();
    QPointer<GotoLastWatchPointView> weakSelf(this);
    slide(-width(), [weakSelf] {
        if (!weakSelf) return;
        // Has to come before setParent(nullptr), after which the parent is no longer known.
        if (weakSelf->parentWidget()) weakSelf->parentWidget()->removeEventFilter(weakSelf);
        weakSelf->BaseView::hide();
        weakSelf->setParent(nullptr);
        // This runs inside the finished signal of an animation that is a child of the prompt;
        // deleting at once would destroy the sender while it is still emitting.
        weakSelf->deleteLater();
    });
}

void GotoLastWatchPointView::onTouchGotoButton() {
    if (didClickGotoButton_) {
        // Runs a copy, so the action may replace the stored callback while it is running.
        auto action = didClickGotoButton_;
        action();
    }
    dismiss();
}

void GotoLastWatchPointView::slide(int x, std::function<void()> completion) {
    if (animation_) {
        // An animation stopped before its end does not emit finished, so the completion of the
        // replaced slide is dropped. A dismiss during the slide in thus never starts the timer.
        animation_->stop();
        animation_->deleteLater();
    }
    auto* animation = new QVariantAnimation(this);
    animation_ = animation;
    animation->setDuration(animationDuration_);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(pos().x());
    animation->setEndValue(x);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { move(value.toInt(), restingY()); });
    connect(animation, &QVariantAnimation::finished, this, [this, x, completion = std::move(completion)] {
        // Lands exactly on the target before the completion runs.
        move(x, restingY());
        if (completion) completion();
    });
    animation->start();
}

bool GotoLastWatchPointView::eventFilter(QObject* watched, QEvent* event) {
    // Keeps the current x, so a running slide is not disturbed, and lets the event go on to the
    // parent.
    if (watched == parentWidget() && event->type() == QEvent::Resize) move(pos().x(), restingY());
    return BaseView::eventFilter(watched, event);
}
