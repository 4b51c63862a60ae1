/*
 * Turns the next input event into a Binding while a grab holds the keyboard and mouse. start()
 * opens a recording and event() consumes the input until finish() or Esc closes it. Both paths go
 * through stop(), which emits nothing itself, so code that calls stop() directly has to announce
 * the end on its own.
 */
#include "player/shortcuts/BindingRecorder.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cstdlib>

namespace {
// angleDelta() counts eighths of a degree, so 120 is the 15-degree step of a common wheel.
constexpr int kNotch = 120;
}

BindingRecorder::BindingRecorder(QWidget* parent) : QLabel(parent) {
    setText(tr("请按下新的快捷键，或鼠标侧键、中键、滚轮（Esc 取消）"));
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::StrongFocus);
    setStyleSheet(
        QStringLiteral("QLabel { background: #3a3a70; color: white; padding: 6px; border-radius: 4px; }"));
    hide();
}

void BindingRecorder::start() {
    recording_ = true;
    // A part turn left over from an earlier recording must not count towards this one.
    wheel_ = 0;
    wheelSideways_ = 0;
    // Only a visible widget can grab the mouse, so show() comes before the grabs.
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
    grabKeyboard();
    grabMouse();
}

void BindingRecorder::stop() {
    if (!recording_) {
        return;
    }
    recording_ = false;
    releaseKeyboard();
    releaseMouse();
    hide();
}

void BindingRecorder::finish(const Binding& binding) {
    // The grabs are gone and isRecording() is false before the signal goes out, so a slot may move
    // the focus or start again.
    stop();
    emit recorded(binding);
}

bool BindingRecorder::event(QEvent* event) {
    if (!recording_) {
        return QLabel::event(event);
    }
    switch (event->type()) {
        case QEvent::ShortcutOverride:
            // The key is ours, not a menu item's.
            event->accept();
            return true;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Only a bare Esc cancels; with a modifier held it goes on to Binding::key() like
            // other keys.
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                stop();
                emit cancelled();
                return true;
            }
            const Binding binding = Binding::key(key->key(), key->modifiers());
            // A null binding leaves the recorder listening, though the press is still consumed.
            if (!binding.isNull()) {
                finish(binding);
            }
            return true;
        }
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return true;
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const Qt::KeyboardModifiers modifiers = mouse->modifiers();
            switch (mouse->button()) {
                case Qt::BackButton:
                    finish(Binding::mouse(Binding::Mouse::back, modifiers));
                    break;
                case Qt::ForwardButton:
                    finish(Binding::mouse(Binding::Mouse::forward, modifiers));
                    break;
                case Qt::MiddleButton:
                    finish(Binding::mouse(Binding::Mouse::middle, modifiers));
                    break;
                // Other buttons are swallowed and the recording goes on.
                default:
                    break;
            }
            return true;
        }
        case QEvent::Wheel: {
            auto* wheel = static_cast<QWheelEvent*>(event);
            // With inverted scrolling the sign is turned back, so the binding follows the wheel's
            // own direction.
            const QPoint angle = wheel->inverted() ? -wheel->angleDelta() : wheel->angleDelta();
            // Fine-grained devices send small deltas: 40, 40 and 40 reach 120 on the third event
            // and record wheelUp, while 40 and then -40 cancel out.
            wheel_ += angle.y();
            wheelSideways_ += angle.x();
            const Qt::KeyboardModifiers modifiers = wheel->modifiers();
            // The vertical sum is tested first, so it wins when both reach a notch in the same
            // event.
            if (std::abs(wheel_) >= kNotch) {
                finish(Binding::mouse(wheel_ > 0 ? Binding::Mouse::wheelUp : Binding::Mouse::wheelDown,
                                      modifiers));
            } else if (std::abs(wheelSideways_) >= kNotch) {
                finish(Binding::mouse(
                    wheelSideways_ > 0 ? Binding::Mouse::wheelLeft : Binding::Mouse::wheelRight, modifiers));
            }
            return true;
        }
        default:
            return QLabel::event(event);
    }
}
