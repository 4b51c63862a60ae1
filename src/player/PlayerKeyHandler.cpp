/*
 * Narrows the application's events to those aimed at the screen or a widget inside it, and turns
 * them into calls of the owner's commands. Keys it knows are consumed, pointer movement is
 * reported and passed on, and wheel turns add up in wheelRemainder_ until a notch is full. The
 * commands are called without a check, so the owner must fill in all of them.
 */
#include "player/PlayerKeyHandler.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QWidget>
#include <cstdlib>

PlayerKeyHandler::PlayerKeyHandler(QWidget* screen, Commands commands)
    : QObject(screen), screen_(screen), commands_(std::move(commands)) {}

PlayerKeyHandler::~PlayerKeyHandler() {
    // The application object may already be gone when a screen is destroyed late.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeEventFilter(this);
    }
}

void PlayerKeyHandler::install() {
    // A repeated call leaves one registration and puts this filter ahead of those installed
    // earlier.
    QCoreApplication::instance()->removeEventFilter(this);
    QCoreApplication::instance()->installEventFilter(this);
}

bool PlayerKeyHandler::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseMove && type != QEvent::Wheel) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    // isAncestorOf is false across windows, so a separate window opened over the screen keeps its
    // own keys.
    if (!screen_ || !widget || (widget != screen_ && !screen_->isAncestorOf(widget))) {
        return false;
    }
    switch (type) {
        case QEvent::MouseMove:
            commands_.pointerMoved();
            return false;
        case QEvent::KeyPress:
            // Tab included: it belongs to the player, not to focus navigation.
            return handleKey(static_cast<QKeyEvent*>(event)->key());
        case QEvent::Wheel: {
            // A turn reaches the screen itself only when no child under the pointer took it.
            auto* wheel = static_cast<QWheelEvent*>(event);
            if (widget == screen_ && handleWheel(wheel->angleDelta(), wheel->inverted())) {
                wheel->accept();
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

// Only the key code arrives, so modifiers and auto-repeat make no difference: a held arrow keeps
// jumping.
bool PlayerKeyHandler::handleKey(int key) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            commands_.toggleFullScreen();
            return true;
        case Qt::Key_Tab:
            return true;
        case Qt::Key_Space:
            commands_.togglePlay();
            return true;
        case Qt::Key_Left:
            commands_.jump(-kShortJumpValue);
            return true;
        case Qt::Key_Right:
            commands_.jump(kShortJumpValue);
            return true;
        case Qt::Key_Down:
            commands_.changeVolume(-kVolumeAddingValue);
            return true;
        case Qt::Key_Up:
            commands_.changeVolume(kVolumeAddingValue);
            return true;
        default:
            return false;
    }
}

bool PlayerKeyHandler::handleWheel(QPoint angleDelta, bool inverted) {
    // A zero or mostly sideways turn is refused before it touches the remainder.
    if (angleDelta.y() == 0 || std::abs(angleDelta.x()) > std::abs(angleDelta.y())) {
        return false;
    }
    const int delta = inverted ? -angleDelta.y() : angleDelta.y();
    // A turn back the other way starts a fresh notch rather than paying off the old one.
    if ((wheelRemainder_ > 0 && delta < 0) || (wheelRemainder_ < 0 && delta > 0)) {
        wheelRemainder_ = 0;
    }
    wheelRemainder_ += delta;
    // Division truncates toward zero, so both directions behave alike: three turns of 50 make 150,
    // which gives one notch and leaves 30; -150 gives -1 and leaves -30.
    const int notches = wheelRemainder_ / kWheelNotch;
    wheelRemainder_ -= notches * kWheelNotch;
    if (notches != 0) {
        commands_.changeVolume(notches * kVolumeAddingValue);
    }
    return true;
}
