#pragma once

#include "ui/BaseView.h"

class Button;
class TextField;

// The control bar's note that the playing item has no danmaku: "无弹幕", the reason as its tool
// tip, and a button that asks for them again, or, while the service address is still the
// placeholder of a fresh install, opens that setting. Hidden while nothing is missing.
class MissingDanmakuIndicator : public BaseView {
    Q_OBJECT
public:
    enum class Action { retry, openSetting };

    explicit MissingDanmakuIndicator(QWidget* parent = nullptr);

    // Shows the note for this reason. busy: a retry is on its way; the button waits for it.
    void showReason(const QString& reason, Action action, bool busy);
    // Nothing is missing: the note goes.
    void clear();

    QString reason() const { return reason_; }
    Action action() const { return action_; }
    bool isBusy() const { return busy_; }
    TextField* label() const { return label_; }
    Button* actionButton() const { return button_; }

signals:
    void retryRequested();
    void settingRequested();

private:
    TextField* label_;
    Button* button_;
    QString reason_;
    Action action_ = Action::retry;
    bool busy_ = false;
};
