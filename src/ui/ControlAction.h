#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

// The closure a control runs when the user acts on it; it receives the control as sender.
using ActionCallBack = std::function<void(QWidget* sender)>;

// Stores `callBack` with the control, replacing an earlier one, and makes the control's own
// user action (a button's click, a slider's or stepper's change, a pop-up pick, Return in a
// line edit) call it through `handleAction`. An empty closure removes the action.
void setActionCallBack(QWidget* control, ActionCallBack callBack);
// The closure stored with the control; empty when none is.
ActionCallBack actionCallBack(const QWidget* control);

// The object kept with a control that carries its action closure.
class ControlAction : public QObject {
    Q_OBJECT
public:
    explicit ControlAction(QWidget* control);

    static ControlAction* of(const QWidget* control);

    void setCallBack(ActionCallBack callBack) { callBack_ = std::move(callBack); }
    const ActionCallBack& callBack() const { return callBack_; }

    // Calls the stored closure with the control; nothing when none is stored.
    void handleAction();

private:
    QPointer<QWidget> control_;
    ActionCallBack callBack_;
};
