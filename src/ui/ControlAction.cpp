/*
 * Ties one closure to a control through a named child object that listens to the control's signal
 * and calls the closure with the control as sender. setActionCallBack() creates the child on first
 * use and afterwards only swaps the closure, so the signal is connected once. The control owns the
 * child and deletes it with itself.
 */
#include "ui/ControlAction.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLineEdit>

#include "ui/Slider.h"
#include "ui/Stepper.h"

ControlAction::ControlAction(QWidget* control) : QObject(control), control_(control) {
    setObjectName(QStringLiteral("ControlAction"));
    auto act = [this] { handleAction(); };
    // The program's own controls are tested before the Qt base classes, so a control that fits two
    // branches reports only through its own signal. A control that fits none gets no connection.
    if (auto* slider = qobject_cast<Slider*>(control)) {
        connect(slider, &Slider::valueChangedByUser, this, act);
    } else if (auto* stepper = qobject_cast<Stepper*>(control)) {
        connect(stepper, &Stepper::valueChangedByUser, this, act);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        connect(button, &QAbstractButton::clicked, this, act);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // activated comes only from a pick by the user, not from setCurrentIndex() in code.
        connect(combo, &QComboBox::activated, this, act);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        connect(edit, &QLineEdit::returnPressed, this, act);
    } else if (auto* plainSlider = qobject_cast<QAbstractSlider*>(control)) {
        connect(plainSlider, &QAbstractSlider::actionTriggered, this, act);
    }
}

ControlAction* ControlAction::of(const QWidget* control) {
    if (!control) return nullptr;
    // Direct children only, so the action of a control nested inside this one is not taken for its
    // own.
    return control->findChild<ControlAction*>(QStringLiteral("ControlAction"), Qt::FindDirectChildrenOnly);
}

void ControlAction::handleAction() {
    if (!callBack_ || !control_) return;
    // A copy, so that a closure replacing itself while it runs stays alive to the end.
    ActionCallBack callBack = callBack_;
    callBack(control_);
}

void setActionCallBack(QWidget* control, ActionCallBack callBack) {
    if (!control) return;
    ControlAction* action = ControlAction::of(control);
    if (!action) action = new ControlAction(control);
    action->setCallBack(std::move(callBack));
}

ActionCallBack actionCallBack(const QWidget* control) {
    ControlAction* action = ControlAction::of(control);
    return action ? action->callBack() : ActionCallBack();
}
