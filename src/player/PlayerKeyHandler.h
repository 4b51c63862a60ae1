#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>

#include "session/Binding.h"

class ActionTable;
class QWidget;

// The keys, the mouse buttons and the wheel over the player screen, run through the table of
// actions by the bindings the user has; pointer movement over the screen brings the bars back.
// It keeps no player state beyond the wheel's unfinished notch.
//
// Installed as an application event filter (install()), it sees keys pressed anywhere inside
// the screen, whichever child has the focus (a text field or a list in a panel keeps its own
// plain keys), the side and
// middle buttons pressed over it, and wheel turns that no child took for itself (those over the
// picture, not over a slider). Tab belongs to the player, not to focus navigation: it is taken
// and does nothing. What no action takes, or an action that means nothing now, goes on.
class PlayerKeyHandler : public QObject {
    Q_OBJECT

public:
    // The angle of one wheel notch, in Qt's eighths of a degree.
    static constexpr int kWheelNotch = 120;

    PlayerKeyHandler(QWidget* screen, ActionTable* actions, std::function<void()> pointerMoved);
    ~PlayerKeyHandler() override;

    // Starts watching the application's events for the screen.
    void install();
    // While a binding is recorded, the keys and buttons are the recorder's.
    void setSuspended(bool suspended) { suspended_ = suspended; }

    // Runs the action bound to the key; false when none took it.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    bool handleMouseButton(Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // A wheel turn (Qt's angle delta; inverted for "natural" scrolling): each whole notch runs
    // the action bound to its direction once. Fine-grained wheels and touchpads add up until a
    // notch is full. False when no action is bound to the direction.
    bool handleWheel(QPoint angleDelta, bool inverted, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool run(const Binding& binding);

    QPointer<QWidget> screen_;
    QPointer<ActionTable> actions_;
    std::function<void()> pointerMoved_;
    bool suspended_ = false;
    QPoint wheelRemainder_;
};
