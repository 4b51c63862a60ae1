#include "player/PlayerKeyHandler.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <cstdlib>

#include "session/ActionTable.h"

namespace {

// A widget that types text keeps the keys it types with; a list in a panel keeps its
// arrows, Return and type-ahead. Combinations with Ctrl, Alt or Meta are still the player's.
bool keepsPlainKeys(const QWidget* widget) {
    return widget && (widget->testAttribute(Qt::WA_InputMethodEnabled) ||
                      qobject_cast<const QAbstractItemView*>(widget));
}

std::optional<Binding::Mouse> mouseOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::BackButton:
            return Binding::Mouse::back;
        case Qt::ForwardButton:
            return Binding::Mouse::forward;
        case Qt::MiddleButton:
            return Binding::Mouse::middle;
        default:
            return std::nullopt;
    }
}

// Whole notches out of remainder (kept with what is left); a turn back the other way starts a
// fresh notch rather than paying off the old one.
int takeNotches(int& remainder, int delta) {
    if ((remainder > 0 && delta < 0) || (remainder < 0 && delta > 0)) {
        remainder = 0;
    }
    remainder += delta;
    const int notches = remainder / PlayerKeyHandler::kWheelNotch;
    remainder -= notches * PlayerKeyHandler::kWheelNotch;
    return notches;
}

}  // namespace

PlayerKeyHandler::PlayerKeyHandler(QWidget* screen, ActionTable* actions, std::function<void()> pointerMoved)
    : QObject(screen), screen_(screen), actions_(actions), pointerMoved_(std::move(pointerMoved)) {}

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
    if (type != QEvent::KeyPress && type != QEvent::MouseMove && type != QEvent::Wheel &&
        type != QEvent::MouseButtonPress) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!screen_ || !widget || (widget != screen_ && !screen_->isAncestorOf(widget))) {
        return false;
    }
    if (type == QEvent::MouseMove) {
        if (pointerMoved_) {
            pointerMoved_();
        }
        return false;
    }
    if (suspended_) {
        return false;
    }
    switch (type) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool plain =
                !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
            // A key the field passed on reaches its parents too: the focus decides.
            if (plain && (keepsPlainKeys(widget) || keepsPlainKeys(widget->window()->focusWidget()))) {
                return false;
            }
            return handleKey(key->key(), key->modifiers());
        }
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            return handleMouseButton(mouse->button(), mouse->modifiers());
        }
        case QEvent::Wheel: {
            // A turn reaches the screen itself only when no child under the pointer took it.
            auto* wheel = static_cast<QWheelEvent*>(event);
            if (widget == screen_ &&
                handleWheel(wheel->angleDelta(), wheel->inverted(), wheel->modifiers())) {
                wheel->accept();
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

bool PlayerKeyHandler::run(const Binding& binding) {
    if (!actions_) {
        return false;
    }
    const QString id = actions_->actionFor(binding);
    return !id.isEmpty() && actions_->trigger(id);
}

bool PlayerKeyHandler::handleKey(int key, Qt::KeyboardModifiers modifiers) {
    if (key == Qt::Key_Tab && !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        run(Binding::key(key, modifiers));
        return true;
    }
    return run(Binding::key(key, modifiers));
}

bool PlayerKeyHandler::handleMouseButton(Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    const std::optional<Binding::Mouse> mouse = mouseOf(button);
    return mouse && run(Binding::mouse(*mouse, modifiers));
}

bool PlayerKeyHandler::handleWheel(QPoint angleDelta, bool inverted, Qt::KeyboardModifiers modifiers) {
    const bool vertical = std::abs(angleDelta.y()) >= std::abs(angleDelta.x());
    int delta = vertical ? angleDelta.y() : angleDelta.x();
    if (delta == 0) {
        return false;
    }
    if (inverted) {
        delta = -delta;
    }
    // Away from the user is up; Qt gives a turn to the left as positive.
    const Binding::Mouse direction =
        vertical ? (delta > 0 ? Binding::Mouse::wheelUp : Binding::Mouse::wheelDown)
                 : (delta > 0 ? Binding::Mouse::wheelLeft : Binding::Mouse::wheelRight);
    const Binding binding = Binding::mouse(direction, modifiers);
    if (!actions_ || actions_->actionFor(binding).isEmpty()) {
        return false;
    }
    int& remainder = vertical ? wheelRemainder_.ry() : wheelRemainder_.rx();
    const int notches = std::abs(takeNotches(remainder, delta));
    for (int i = 0; i < notches; ++i) {
        run(binding);
    }
    return true;
}
