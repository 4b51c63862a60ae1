/*
 * Runs the overlay on the picture: taps slide the bars in or out, and a timer slides them out when
 * the pointer leaves them alone. hiddenControlView_ flips as a slide begins, while barsHidden_
 * follows it from 0, in place, to 1, away, and layoutBars places everything from that fraction.
 * Showing and hiding are queued on the event loop, and a new slide first finishes the one before
 * it. User actions leave through the delegate and times come from the data source; both may be
 * null, so they are tested at each use.
 */
#include "player/ui/PlayerUIView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVariantAnimation>
#include <cmath>

#include "player/ui/DanmakuDensityView.h"
#include "player/ui/PlayerSlider.h"
#include "player/ui/PlayerUIBottomView.h"
#include "player/ui/PlayerUITopView.h"
#include "player/ui/TimeTipsView.h"
#include "ui/Appearance.h"
#include "ui/Button.h"
#include "ui/TextField.h"

PlayerUIView::PlayerUIView(QWidget* parent)
    : BaseView(parent),
      gestureView_(new BaseView(this)),
      topView_(new PlayerUITopView(this)),
      bottomView_(new PlayerUIBottomView(this)),
      densityView_(new DanmakuDensityView(this)),
      openButton_(new Button(QCoreApplication::translate("PlayerUIView", "打开…"), this)),
      dropHintLabel_(new QLabel(QCoreApplication::translate("PlayerUIView", "或把视频拖到这里"), this)),
      autoHiddenTimer_(new QTimer(this)),
      singleTapTimer_(new QTimer(this)) {
    initControlsResources();
    setMouseTracking(true);
    // Without tracking, moves would arrive only while a button is held down.
    gestureView_->setMouseTracking(true);
    gestureView_->installEventFilter(this);
    // The slider and the curve are listed beside the bars because a filter sees just the events
    // delivered to the widget it is installed on.
    for (QWidget* bar :
         {static_cast<QWidget*>(topView_), static_cast<QWidget*>(bottomView_),
          static_cast<QWidget*>(bottomView_->progressSlider()), static_cast<QWidget*>(densityView_)}) {
        bar->installEventFilter(this);
    }

    // A plate with an outline, so that it reads as a button on the empty black window.
    openButton_->setButtonStyle(Button::Style::overlay);
    openButton_->setCornerRadius(8);
    openButton_->setFont(Appearance::systemFont(18));
    openButton_->setFixedSize(150, 60);
    openButton_->setFocusPolicy(Qt::NoFocus);
    openButton_->setCursor(Qt::PointingHandCursor);
    dropHintLabel_->setFont(Appearance::systemFont(13));
    dropHintLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    dropHintLabel_->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 150);"));
    // Drops and clicks go to what lies under it.
    dropHintLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The callbacks are stored in child controls, so they hold a guarded pointer, which turns null
    // once the view is gone.
    QPointer<PlayerUIView> weakSelf(this);
    openButton_->setActionCallBack([weakSelf](QWidget* sender) {
        if (!weakSelf || !qobject_cast<Button*>(sender)) return;
        if (PlayerUIViewDelegate* delegate = weakSelf->delegate())
            delegate->playerUIViewDidTouchOpenButton(weakSelf);
    });

    connect(bottomView_->playerListButton(), &Button::clicked, this, &PlayerUIView::onTouchPlayerList);
    connect(bottomView_->nextButton(), &Button::clicked, this, &PlayerUIView::onTouchNextButton);
    connect(bottomView_->playButton(), &Button::clicked, this, &PlayerUIView::onTouchPlayButton);
    connect(bottomView_->mediaSettingButton(), &Button::clicked, this, &PlayerUIView::onTouchMediaButton);
    connect(bottomView_->danmakuSettingButton(), &Button::clicked, this, &PlayerUIView::onTouchDanmakuButton);

    densityView_->hide();
    connect(densityView_, &DanmakuDensityView::clicked, this, [this](double progress) {
        if (PlayerUIViewDelegate* d = delegate()) d->playerUIViewDidChangeProgress(this, progress);
    });

    PlayerSlider* slider = bottomView_->progressSlider();
    // Only the release seeks. With isContinue off, a drag arrives as mouseMoved, so it moves the
    // time tip and leaves playback alone.
    slider->setEventCallBack(
        PlayerSlider::Events::mouseUp,
        [weakSelf](PlayerSlider* slider, const std::optional<PlayerSlider::EventParameters>&) {
            if (!weakSelf) return;
            if (PlayerUIViewDelegate* delegate = weakSelf->delegate()) {
                delegate->playerUIViewDidChangeProgress(weakSelf, slider->progress());
            }
        });
    slider->setEventCallBack(
        PlayerSlider::Events::mouseMoved,
        [weakSelf](PlayerSlider* slider, const std::optional<PlayerSlider::EventParameters>& parameters) {
            if (!weakSelf) return;
            // Stays 0 when the parameter is absent or holds a type other than double; an int or a
            // float is not converted.
            double progress = 0;
            if (parameters) {
                auto it = parameters->find(PlayerSlider::EventParameter::atProgress);
                if (it != parameters->end() && it->second.typeId() == QMetaType::Double) {
                    progress = it->second.toDouble();
                }
            }
            weakSelf->onSliderMouseMove(slider, progress);
        });
    slider->setEventCallBack(PlayerSlider::Events::mouseExited,
                             [weakSelf](PlayerSlider*, const std::optional<PlayerSlider::EventParameters>&) {
                                 if (weakSelf) weakSelf->dismissTimeTip();
                             });

    autoHiddenTimer_->setSingleShot(true);
    connect(autoHiddenTimer_, &QTimer::timeout, this, &PlayerUIView::hideControlView);
    singleTapTimer_->setSingleShot(true);
    connect(singleTapTimer_, &QTimer::timeout, this, &PlayerUIView::singleTapWithGesture);

    // The starting state goes through the setters, so that the fields and the controls agree from
    // the beginning. With the open button shown, the item controls start out hidden.
    setTitle(std::nullopt);
    setShowOpenButton(true);
    bottomView_->playButton()->setState(false);
}

PlayerUIView::~PlayerUIView() {
    // Stops the slide while the members its callbacks use still exist. An animation stopped midway
    // emits no finished, so the pending completion is not run.
    if (barAnimation_) barAnimation_->stop();
}

PlayerSlider* PlayerUIView::progressSlider() const {
    return bottomView_->progressSlider();
}

void PlayerUIView::setTitle(const std::optional<QString>& title) {
    title_ = title;
    const QString text = title.value_or(QString());
    topView_->titleLabel()->setText(text);
    // The label cuts a long title at its end; the tool tip gives the whole of it.
    topView_->titleLabel()->setToolTip(text);
}

// Takes over a state reported from outside: it sets the field and the icon and starts or stops
// nothing.
void PlayerUIView::setIsPlay(bool isPlay) {
    isPlay_ = isPlay;
    bottomView_->playButton()->setState(isPlay);
}

// The open button with its hint and the item controls take turns: one set is shown while the other
// is hidden. The field is set first because updateDensityView reads it.
void PlayerUIView::setShowOpenButton(bool show) {
    showOpenButton_ = show;
    openButton_->setVisible(show);
    dropHintLabel_->setVisible(show);
    bottomView_->setItemControlsShown(!show);
    updateDensityView();
}

void PlayerUIView::setDensityCurve(std::vector<double> values) {
    densityView_->setValues(std::move(values));
    updateDensityView();
}

// The curve needs values, a hidden open button and bars that are not fully away. The setters of
// the first two and layoutBars call this, so no change is missed.
void PlayerUIView::updateDensityView() {
    // With the slider it belongs to: a bar slid away takes it along.
    densityView_->setVisible(!densityView_->isEmpty() && !showOpenButton_ && barsHidden_ < 1);
}

// The curve stands on the slider's top edge and so reaches 2 pixels into the bar: in a view 600
// high the bar starts at 528, the slider at 530, and the curve ends there.
QRect PlayerUIView::densityViewFrame() const {
    const QRect bottom = bottomViewFrame();
    const int sliderTop = bottom.top() + PlayerUIBottomView::kSliderTop;
    return {bottom.left(), sliderTop - DanmakuDensityView::kHeight, bottom.width(),
            DanmakuDensityView::kHeight};
}

// Minutes wrap at 60 and hours are left out: 3725 seconds are 62 minutes and 5 seconds, which
// gives "02:05".
QString formatTime(double seconds) {
    // Has to come before the cast, since converting NaN or infinity to an integer is undefined.
    // Such values, and negative ones, read "00:00".
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    const long long whole = static_cast<long long>(std::floor(seconds));
    return QString::asprintf("%02lld:%02lld", (whole / 60) % 60, whole % 60);
}

// MARK: bars

QRect PlayerUIView::topViewFrame() const {
    return {0, 0, width(), topView_->sizeHint().height()};
}

// The resting place, whatever barsHidden_ says. layoutBars shifts the bar from here, and
// noteActivity and the time tip measure against it.
QRect PlayerUIView::bottomViewFrame() const {
    return {0, height() - PlayerUIBottomView::kHeight, width(), PlayerUIBottomView::kHeight};
}

void PlayerUIView::layoutBars() {
    const QRect top = topViewFrame();
    const QRect bottom = bottomViewFrame();
    topView_->setGeometry(top.translated(0, -qRound(barsHidden_ * top.height())));
    // The top bar leaves by its full height, but this one stops kHiddenBottomStrip pixels short,
    // so a strip of it stays in view.
    const int slide = qRound(barsHidden_ * (bottom.height() - kHiddenBottomStrip));
    bottomView_->setGeometry(bottom.translated(0, slide));
    // Slides out further than the bar, so that none of it stays over the picture.
    densityView_->setGeometry(densityViewFrame().translated(
        0, qRound(barsHidden_ * (bottom.height() + DanmakuDensityView::kHeight))));
    updateDensityView();
}

void PlayerUIView::resizeEvent(QResizeEvent* event) {
    BaseView::resizeEvent(event);
    gestureView_->setGeometry(rect());
    QRect open(0, 0, 150, 60);
    open.moveCenter(rect().center());
    openButton_->setGeometry(open);
    // QRect::bottom() is the last row inside the button, so + 1 reaches its lower edge and 12 is
    // the gap beneath it.
    dropHintLabel_->setGeometry(0, open.bottom() + 1 + 12, width(), dropHintLabel_->sizeHint().height());
    // Places the bars by the fraction reached so far, so a resize during a slide does not disturb
    // it.
    layoutBars();
}

// Ends the current slide, whether it ran out or is cut short, and runs its completion in both
// cases. Cut short, barsHidden_ stays at the last value, from which the next slide sets off.
void PlayerUIView::finishBarAnimation() {
    if (!barAnimation_) return;
    QVariantAnimation* animation = barAnimation_;
    // Cleared before anything else happens, so that a call made from the completion does not find
    // the old animation.
    barAnimation_ = nullptr;
    animation->stop();
    // Deferred, because this can run inside the animation's own finished signal.
    animation->deleteLater();
    // Moved out before the call: the completion may start another slide, which stores its own in
    // the same member.
    auto completion = std::move(barAnimationCompletion_);
    barAnimationCompletion_ = nullptr;
    if (completion) completion();
}

void PlayerUIView::animateBars(double hiddenFraction, std::function<void()> completion) {
    finishBarAnimation();
    barAnimationCompletion_ = std::move(completion);
    barAnimation_ = new QVariantAnimation(this);
    barAnimation_->setDuration(animationDuration_);
    barAnimation_->setEasingCurve(QEasingCurve::InOutQuad);
    // Starts from wherever the bars are: turned back at 0.4, they go from 0.4 to 0 without a jump.
    barAnimation_->setStartValue(barsHidden_);
    barAnimation_->setEndValue(hiddenFraction);
    connect(barAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        barsHidden_ = value.toDouble();
        layoutBars();
    });
    // Sets the exact end value before the completion runs, so that the completion finds the bars
    // in their final place.
    connect(barAnimation_, &QVariantAnimation::finished, this, [this, hiddenFraction] {
        barsHidden_ = hiddenFraction;
        layoutBars();
        finishBarAnimation();
    });
    // With a duration of 0 the animation ends inside start(), so the completion may have run, and
    // barAnimation_ be null, before this returns.
    barAnimation_->start();
}

// Converts seconds to milliseconds, 2.5 to 2500, and treats a negative time as 0. The completion
// runs at once, when the timer is armed and not when it fires.
void PlayerUIView::restartAutoHiddenTimer(std::function<void()> completion) {
    autoHiddenTimer_->stop();
    autoHiddenTimer_->start(qMax(0, qRound(hiddenTime_ * 1000)));
    if (completion) completion();
}

// The work is queued, so the caller returns first, and the state that counts is the one found when
// the queued call runs.
void PlayerUIView::showControlView(std::function<void()> completion) {
    QPointer<PlayerUIView> weakSelf(this);
    QMetaObject::invokeMethod(
        this,
        [weakSelf, completion = std::move(completion)]() mutable {
            if (!weakSelf) return;
            PlayerUIView* self = weakSelf;
            // Bars that are in, or on their way in, only get a fresh timer. The completion still
            // runs, but controlViewDidShow is not emitted.
            if (!self->hiddenControlView_) {
                self->restartAutoHiddenTimer(std::move(completion));
                return;
            }
            // Flipped before the slide, so that a second request during it takes the short way
            // above.
            self->hiddenControlView_ = false;
            self->gestureView_->unsetCursor();
            self->animateBars(0, [weakSelf, completion = std::move(completion)]() mutable {
                if (!weakSelf) return;
                weakSelf->restartAutoHiddenTimer(std::move(completion));
                // Checked again, since the completion that has just run may have deleted the view.
                if (weakSelf) emit weakSelf->controlViewDidShow();
            });
        },
        Qt::QueuedConnection);
}

void PlayerUIView::hideControlView() {
    QPointer<PlayerUIView> weakSelf(this);
    QMetaObject::invokeMethod(
        this,
        [weakSelf] {
            if (!weakSelf) return;
            PlayerUIView* self = weakSelf;
            // Also true while the bars are still sliding out, so a repeated request does not start
            // the slide over.
            if (self->hiddenControlView_) return;
            // A slide in that is still running ends here, arming its timer, which is then
            // invalidated below.
            self->finishBarAnimation();
            self->hiddenControlView_ = true;
            self->autoHiddenTimer_->stop();
            // The pointer goes with the bars; any movement brings both back.
            self->gestureView_->setCursor(Qt::BlankCursor);
            // The time tip stays until the slide is over, and the signal goes out last.
            self->animateBars(1, [weakSelf] {
                if (!weakSelf) return;
                weakSelf->dismissTimeTip();
                emit weakSelf->controlViewDidHide();
            });
        },
        Qt::QueuedConnection);
}

// Puts the hiding off while the pointer is busy on the bars or the visible curve. The position is
// in this view's coordinates.
void PlayerUIView::noteActivity(const QPoint& position) {
    // An idle timer is left alone: with the bars hidden, or still on their first way in, activity
    // must not arm it. The end of the slide in does that.
    if (!autoHiddenTimer_->isActive()) return;
    if (topViewFrame().contains(position) || bottomViewFrame().contains(position) ||
        (densityView_->isVisible() && densityViewFrame().contains(position))) {
        autoHiddenTimer_->start(qMax(0, qRound(hiddenTime_ * 1000)));
    }
}

// MARK: time

void PlayerUIView::updateTime() {
    PlayerUIViewDataSource* source = dataSource();
    // Without a data source both times are 0 and the label reads "00:00/00:00".
    const double current = source ? source->playerUIViewCurrentTime(this) : 0;
    const double total = source ? source->playerUIViewTotalTime(this) : 0;
    bottomView_->timeLabel()->setText(formatTime(current) + QLatin1Char('/') + formatTime(total));
    PlayerSlider* slider = bottomView_->progressSlider();
    // During a drag the fill belongs to the pointer, so only the text above keeps following
    // playback.
    if (slider->isTracking()) return;
    slider->setProgress(source ? source->playerUIViewProgress(this) : 0);
    // setProgress merely stores the number; this call moves the fill.
    slider->layoutSubviews();
}

void PlayerUIView::dismissTimeTip() {
    if (timeTipsView_) timeTipsView_->dismiss();
}

void PlayerUIView::onSliderMouseMove(PlayerSlider* slider, double progress) {
    PlayerUIViewDataSource* source = dataSource();
    const double length = source ? source->playerUIViewTotalTime(this) : 0;
    // Written as !(length > 0) so that NaN is caught as well. Without a length there is no time to
    // name, and the tip goes.
    if (!source || !(length > 0)) {
        dismissTimeTip();
        return;
    }
    // A quarter of a length of 1200 seconds gives "05:00/20:00".
    const QString text = formatTime(progress * length) + QLatin1Char('/') + formatTime(length);
    // A tip that is already on its way out is shown again; a new one is made only when there is
    // none.
    if (!timeTipsView_ || timeTipsView_->isDismissing()) {
        if (!timeTipsView_) timeTipsView_ = new TimeTipsView;
        timeTipsView_->show(this);
    }
    timeTipsView_->timeLabel()->setText(text);

    const QPointF pointer = slider ? slider->mapTo(this, slider->lastEventPosition()) : QPointF();
    // Centred on the pointer, then kept 5 pixels away from the sides. The right edge is tested
    // last, so it wins in a view too narrow for both.
    int x = qRound(pointer.x()) - kTipWidth / 2;
    const int y = bottomViewFrame().top() - kTipHeight - 5;
    if (x < 5) x = 5;
    if (x + kTipWidth > width() - 5) x = width() - kTipWidth - 5;
    timeTipsView_->setGeometry(x, y, kTipWidth, kTipHeight);
}

// MARK: actions

void PlayerUIView::onTouchPlayButton() {
    // The icon waits for the player's status report: a press may change nothing (nothing to
    // play) or be undone (playback fails).
    if (PlayerUIViewDelegate* d = delegate()) d->playerUIViewDidTouchPlayButton(this);
}

void PlayerUIView::onTouchNextButton() {
    if (PlayerUIViewDelegate* d = delegate()) d->playerUIViewDidTouchNextButton(this);
}

void PlayerUIView::onTouchMediaButton() {
    if (PlayerUIViewDelegate* d = delegate())
        d->playerUIViewDidTouchMediaButton(this, bottomView_->mediaSettingButton());
}

void PlayerUIView::onTouchDanmakuButton() {
    PlayerUIViewDelegate* d = delegate();
    if (!d) return;
    d->dismissPresentedPanels();
    // Fetched anew, because closing the panels runs outside code that may have changed or cleared
    // the delegate.
    if ((d = delegate())) d->playerUIViewDidTouchDanmakuButton(this, bottomView_->danmakuSettingButton());
}

void PlayerUIView::onTouchPlayerList() {
    PlayerUIViewDelegate* d = delegate();
    if (!d) return;
    d->dismissPresentedPanels();
    // Asked for a second time for the same reason as in onTouchDanmakuButton.
    if ((d = delegate())) d->playerUIViewDidTouchPlayerList(this, bottomView_->playerListButton());
}

void PlayerUIView::singleTapWithGesture() {
    // Does nothing after a timeout, but a direct call must not be followed by a second toggle from
    // a tap still waiting.
    singleTapTimer_->stop();
    autoHiddenTimer_->stop();
    // The flag flips as a slide begins, so a tap in the middle of one turns the bars around.
    if (hiddenControlView_)
        showControlView();
    else
        hideControlView();
}

void PlayerUIView::doubleTapWithGesture() {
    if (PlayerUIViewDelegate* d = delegate()) d->playerUIViewDidDoubleClick(this);
}

// MARK: events

bool PlayerUIView::handleGestureEvent(QEvent* event) {
    // True ends the event here; false lets it go on to the picture layer and the usual handling.
    // Buttons other than the left one are passed on.
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) return false;
            pressed_ = true;
            // Clears a mark left over from a double click whose release never came.
            swallowRelease_ = false;
            pressPosition_ = mouse->position().toPoint();
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) return false;
            const bool wasPressed = pressed_;
            pressed_ = false;
            // Qt sends press, release, double click, release; this is the last of the four, and it
            // must not count as a tap.
            if (swallowRelease_) {
                swallowRelease_ = false;
                return true;
            }
            // The distance is the sum of both directions: 6 across and 5 down make 11, which is no
            // tap where the drag distance is 10.
            const bool moved = (mouse->position().toPoint() - pressPosition_).manhattanLength() >
                               QApplication::startDragDistance();
            // The single click waits until a double click can no longer follow.
            if (wasPressed && !moved) singleTapTimer_->start(QApplication::doubleClickInterval());
            return true;
        }
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) return false;
            // The first release of the pair has already started this timer; left running, it would
            // toggle the bars on top of the double click.
            singleTapTimer_->stop();
            pressed_ = false;
            swallowRelease_ = true;
            doubleTapWithGesture();
            return true;
        }
        default:
            return false;
    }
}

bool PlayerUIView::eventFilter(QObject* watched, QEvent* event) {
    // Taps that were handled end here. For the other watched widgets the events are merely
    // observed and go on to them, so buttons and slider work as usual.
    if (watched == gestureView_) return handleGestureEvent(event) || BaseView::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            auto* widget = qobject_cast<QWidget*>(watched);
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The position is relative to the watched widget, whereas noteActivity compares it
            // with frames of this view.
            if (widget) noteActivity(widget->mapTo(this, mouse->position().toPoint()));
            break;
        }
        // A pointer that enters a bar and then rests there counts as activity too, without a move
        // or a press.
        case QEvent::Enter: {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (auto* enter = dynamic_cast<QEnterEvent*>(event); widget && enter) {
                noteActivity(widget->mapTo(this, enter->position().toPoint()));
            }
            break;
        }
        default:
            break;
    }
    return BaseView::eventFilter(watched, event);
}
