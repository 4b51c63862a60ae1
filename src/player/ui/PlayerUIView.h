#pragma once

#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

#include "player/ui/PlayerUIViewDataSource.h"
#include "player/ui/PlayerUIViewDelegate.h"
#include "player/ui/TimeTipsView.h"
#include "ui/BaseView.h"
#include "ui/WeakDelegate.h"

class Button;
class DanmakuDensityView;
class PlayerSlider;
class PlayerUIBottomView;
class PlayerUITopView;
class QLabel;
class QTimer;
class QVariantAnimation;

// "mm:ss": minutes within the hour and seconds, two digits each, hours dropped (3930 s gives
// 05:30). Negative or undefined times show 00:00.
QString formatTime(double seconds);

// The transparent layer over the video and the danmaku: a top bar with the title, a bottom bar
// with the slider, play/pause, next, the time and the panel buttons, and a large open button
// while the play list is empty. The bars hide after `hiddenTime` seconds without activity and
// come back on a click or when the controller calls showControlView; a double click on the
// picture asks for full screen. Times and positions are always asked of the data source.
class PlayerUIView : public BaseView {
    Q_OBJECT
public:
    explicit PlayerUIView(QWidget* parent = nullptr);
    ~PlayerUIView() override;

    // Name in the top bar (cut with an ellipsis, in full as the tool tip); absent shows nothing.
    std::optional<QString> title() const { return title_; }
    void setTitle(const std::optional<QString>& title);
    // Shown by the play button: pause image when true, play image when false. Set from the
    // player's status; pressing the button does not change it.
    bool isPlay() const { return isPlay_; }
    void setIsPlay(bool isPlay);
    // The centred open button and the drop hint under it are shown exactly while this is true
    // (initially true, the play list being empty); the bottom bar's controls that need an item
    // are shown exactly while it is false.
    bool showOpenButton() const { return showOpenButton_; }
    void setShowOpenButton(bool show);

    // Held weakly (see PlayerUIViewDelegate).
    PlayerUIViewDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(PlayerUIViewDelegate* delegate) { delegate_.reset(delegate); }
    PlayerUIViewDataSource* dataSource() const { return dataSource_.get(); }
    void setDataSource(PlayerUIViewDataSource* dataSource) { dataSource_.reset(dataSource); }

    // Shows the bars (animated when hidden) and restarts the auto-hide timer; the completion runs
    // once the timer is armed. Queued: acts after the current event, in the order requested.
    void showControlView(std::function<void()> completion = {});
    // Hides the bars (animated); the time tip goes with them. Queued like showControlView.
    void hideControlView();
    // Refreshes the time label and, unless the user is dragging the slider, the slider.
    void updateTime();
    // Re-arms the one-shot auto-hide timer for `hiddenTime`, then runs the completion.
    void restartAutoHiddenTimer(std::function<void()> completion = {});

    // The same as the free formatTime.
    static QString formatTime(double seconds) { return ::formatTime(seconds); }

    bool hiddenControlView() const { return hiddenControlView_; }
    // Seconds without activity before the bars hide (4 by default).
    double hiddenTime() const { return hiddenTime_; }
    void setHiddenTime(double seconds) { hiddenTime_ = seconds; }
    // Length of the bars' slide in milliseconds (300 by default).
    int controlAnimationDuration() const { return animationDuration_; }
    void setControlAnimationDuration(int milliseconds) { animationDuration_ = qMax(0, milliseconds); }
    // The pending auto-hide: active while a hide is pending, stopped once invalidated.
    QTimer* autoHiddenTimer() const { return autoHiddenTimer_; }

    BaseView* gestureView() const { return gestureView_; }
    PlayerUITopView* topView() const { return topView_; }
    PlayerUIBottomView* bottomView() const { return bottomView_; }
    Button* openButton() const { return openButton_; }
    QLabel* dropHintLabel() const { return dropHintLabel_; }
    PlayerSlider* progressSlider() const;
    // The danmaku density curve just above the slider, shown while the bars are and there is
    // a curve; a click on it seeks there (playerUIViewDidChangeProgress).
    DanmakuDensityView* densityView() const { return densityView_; }
    void setDensityCurve(std::vector<double> values);
    // Where the curve stands while the bars show.
    QRect densityViewFrame() const;
    // The time tip while one is shown; null otherwise.
    TimeTipsView* timeTipsView() const { return timeTipsView_; }

    // Where the bars stand while shown. Hiding slides their drawing away but the overlay keeps
    // using these frames, for pointer activity and for placing the time tip.
    QRect topViewFrame() const;
    QRect bottomViewFrame() const;
    // Pointer activity at a point of the overlay: inside a bar it pushes a pending auto-hide
    // back to a full `hiddenTime` from now.
    void noteActivity(const QPoint& position);

    // Button and click actions.
    void onTouchPlayButton();
    void onTouchNextButton();
    void onTouchMediaButton();
    void onTouchDanmakuButton();
    void onTouchPlayerList();
    void singleTapWithGesture();
    void doubleTapWithGesture();
    // Shows or updates the time tip for a slider event at `progress`.
    void onSliderMouseMove(PlayerSlider* slider, double progress);

    static constexpr int kTipWidth = 100;
    static constexpr int kTipHeight = 35;
    // What stays of the bottom bar at the bottom edge while the bars are hidden.
    static constexpr int kHiddenBottomStrip = 5;

signals:
    // The bars finished sliding in (after the timer was armed) or out.
    void controlViewDidShow();
    void controlViewDidHide();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutBars();
    void animateBars(double hiddenFraction, std::function<void()> completion);
    void finishBarAnimation();
    void dismissTimeTip();
    void updateDensityView();
    bool handleGestureEvent(QEvent* event);

    std::optional<QString> title_;
    bool isPlay_ = false;
    bool showOpenButton_ = true;
    WeakDelegate<PlayerUIViewDelegate> delegate_;
    WeakDelegate<PlayerUIViewDataSource> dataSource_;

    BaseView* gestureView_;
    PlayerUITopView* topView_;
    PlayerUIBottomView* bottomView_;
    DanmakuDensityView* densityView_;
    Button* openButton_;
    QLabel* dropHintLabel_;
    QPointer<TimeTipsView> timeTipsView_;

    QTimer* autoHiddenTimer_;
    bool hiddenControlView_ = false;
    double hiddenTime_ = 4.0;
    int animationDuration_ = 300;
    // 0 = bars in place, 1 = bars slid out.
    double barsHidden_ = 0;
    QVariantAnimation* barAnimation_ = nullptr;
    std::function<void()> barAnimationCompletion_;

    QTimer* singleTapTimer_;
    QPoint pressPosition_;
    bool pressed_ = false;
    bool swallowRelease_ = false;
};
