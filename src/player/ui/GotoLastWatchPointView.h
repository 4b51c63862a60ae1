#pragma once

#include <QPointer>
#include <functional>
#include <optional>

#include "ui/BaseView.h"

class Button;
class QTimer;
class QVariantAnimation;
class TextField;

// The resume prompt: slides in at the left edge, 150 points above the bottom, names the time
// where the user left off and offers "跳转". It slides out by itself after five seconds or when
// the button is pressed, then deletes itself. Never reused.
class GotoLastWatchPointView : public BaseView {
    Q_OBJECT
public:
    explicit GotoLastWatchPointView(QWidget* parent = nullptr);

    TextField* timeLabel() const { return timeLabel_; }
    Button* gotoButton() const { return gotoButton_; }
    // Running while the prompt is shown.
    QTimer* dismissTimer() const { return dismissTimer_; }

    std::optional<QString> timeString() const { return timeString_; }
    void setTimeString(const std::optional<QString>& text);
    // What the button does besides closing the prompt.
    void setDidClickGotoButton(std::function<void()> action) { didClickGotoButton_ = std::move(action); }

    // "上次观看时间：" and the "mm:ss" of length × position (hours dropped).
    static QString resumeText(double lengthSeconds, double position);

    // Adds the prompt to `parent`, just outside its left edge, and slides it in; the five-second
    // timer starts once it is in.
    void show(QWidget* parent);
    // Slides the prompt out, then removes and deletes it.
    void dismiss();
    void onTouchGotoButton();

    // Stay time (5 s) and slide time (0.25 s); settable for tests.
    void setDismissDelay(double seconds) { dismissDelay_ = seconds; }
    void setAnimationDuration(int milliseconds) { animationDuration_ = qMax(0, milliseconds); }

    static constexpr int kBottomDistance = 150;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void slide(int x, std::function<void()> completion);
    int restingY() const;

    TextField* timeLabel_;
    Button* gotoButton_;
    QTimer* dismissTimer_;
    std::optional<QString> timeString_;
    std::function<void()> didClickGotoButton_;
    QPointer<QVariantAnimation> animation_;
    double dismissDelay_ = 5.0;
    int animationDuration_ = 250;
    bool dismissing_ = false;
};
