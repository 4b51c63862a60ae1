/*
 * Turns a key press, mouse button or wheel step with its modifiers into one normal form, and that
 * form into text and back. key() and mouse() do the normalising and parse() builds its result
 * through them, so a stored text and a live event for the same press end up alike. Mouse names
 * come from a table here, key names from QKeySequence.
 */
#include "session/Binding.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// Drops what Qt may add beside these four, such as KeypadModifier, so a digit on the keypad
// matches the same digit on the main row.
constexpr Qt::KeyboardModifiers kModifierMask =
    Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;

struct MouseName {
    Binding::Mouse button;
    const char* stored;
    const char* shown;
};

// Changing a stored name makes texts saved with it unreadable. parse() takes the first name the
// text ends with, so no name may be the ending of another.
constexpr MouseName kMouseNames[] = {
    {Binding::Mouse::back, "MouseBack", QT_TRANSLATE_NOOP("Binding", "鼠标后退键")},
    {Binding::Mouse::forward, "MouseForward", QT_TRANSLATE_NOOP("Binding", "鼠标前进键")},
    {Binding::Mouse::middle, "MouseMiddle", QT_TRANSLATE_NOOP("Binding", "鼠标中键")},
    {Binding::Mouse::wheelUp, "WheelUp", QT_TRANSLATE_NOOP("Binding", "滚轮向上")},
    {Binding::Mouse::wheelDown, "WheelDown", QT_TRANSLATE_NOOP("Binding", "滚轮向下")},
    {Binding::Mouse::wheelLeft, "WheelLeft", QT_TRANSLATE_NOOP("Binding", "滚轮向左")},
    {Binding::Mouse::wheelRight, "WheelRight", QT_TRANSLATE_NOOP("Binding", "滚轮向右")},
};

bool isModifierKey(int key) {
    return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}

// The modifiers' part of a stored form ("Ctrl+Shift+"), in Qt's portable names.
QString modifierText(Qt::KeyboardModifiers modifiers, QKeySequence::SequenceFormat format) {
    if (modifiers == Qt::NoModifier) {
        return {};
    }
    // Qt writes modifiers with any key; a key of its own that it ignores stands in for it.
    QString text = QKeySequence(QKeyCombination(modifiers, Qt::Key_A)).toString(format);
    // Ctrl and Shift give Ctrl+Shift+A; cutting the one letter leaves Ctrl+Shift+, ready for a
    // mouse name.
    text.chop(1);
    return text;
}

}  // namespace

Binding Binding::key(int key, Qt::KeyboardModifiers modifiers) {
    Binding binding;
    // Pressing Ctrl+O sends Ctrl first as a key of its own; that yields a null binding here.
    if (key == 0 || key == Qt::Key_unknown || isModifierKey(key)) {
        return binding;
    }
    modifiers &= kModifierMask;
    // Return and the keypad's Enter count as one key.
    if (key == Qt::Key_Enter) {
        key = Qt::Key_Return;
    }
    // A symbol reached with Shift arrives as itself: "?" is "?" on every layout.
    const bool symbol = key > Qt::Key_Space && key <= Qt::Key_AsciiTilde &&
                        !(key >= Qt::Key_A && key <= Qt::Key_Z) && !(key >= Qt::Key_0 && key <= Qt::Key_9);
    if (symbol) {
        // On a US keyboard ? arrives with Shift held and would otherwise not match a binding to
        // plain ?. Letters and digits keep Shift, so S and Shift+S stay apart.
        modifiers &= ~Qt::ShiftModifier;
    }
    // Qt reports Shift+Tab as Backtab; both spellings end as Shift+Tab.
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        modifiers |= Qt::ShiftModifier;
    }
    binding.key_ = key;
    binding.modifiers_ = modifiers;
    return binding;
}

Binding Binding::mouse(Mouse button, Qt::KeyboardModifiers modifiers) {
    Binding binding;
    binding.mouse_ = button;
    binding.modifiers_ = button == Mouse::none ? Qt::NoModifier : modifiers & kModifierMask;
    return binding;
}

std::optional<Binding> Binding::parse(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    for (const MouseName& name : kMouseNames) {
        const QLatin1String stored(name.stored);
        if (!trimmed.endsWith(stored)) {
            continue;
        }
        QString prefix = trimmed.left(trimmed.size() - stored.size());
        if (prefix.isEmpty()) {
            return mouse(name.button);
        }
        if (!prefix.endsWith(QLatin1Char('+'))) {
            return std::nullopt;
        }
        // The modifiers alone read as the modifiers with a key that is surely known.
        const QKeySequence modifiers =
            QKeySequence::fromString(prefix + QLatin1Char('A'), QKeySequence::PortableText);
        // For Ctrl+WheelUp the prefix Ctrl+ becomes Ctrl+A, one press of A. A text such as K,
        // Ctrl+WheelUp gives two presses and is refused.
        if (modifiers.count() != 1 || modifiers[0].key() != Qt::Key_A) {
            return std::nullopt;
        }
        return mouse(name.button, modifiers[0].keyboardModifiers());
    }
    const QKeySequence sequence = QKeySequence::fromString(trimmed, QKeySequence::PortableText);
    // A binding is a single press, so Ctrl+K, Ctrl+O is refused.
    if (sequence.count() != 1) {
        return std::nullopt;
    }
    const QKeyCombination combination = sequence[0];
    const Binding binding = key(combination);
    // Qt reads what it does not know as an unknown key, or as another text than it writes.
    if (binding.isNull() || QKeySequence(combination).toString(QKeySequence::PortableText).isEmpty()) {
        return std::nullopt;
    }
    return binding;
}

QString Binding::toString() const {
    if (isMouse()) {
        for (const MouseName& name : kMouseNames) {
            if (name.button == mouse_) {
                return modifierText(modifiers_, QKeySequence::PortableText) + QLatin1String(name.stored);
            }
        }
        return {};
    }
    // A null binding has no text, and parse() refuses empty text, so it does not survive a round
    // trip.
    if (key_ == 0) {
        return {};
    }
    return QKeySequence(QKeyCombination(modifiers_, static_cast<Qt::Key>(key_)))
        .toString(QKeySequence::PortableText);
}

QString Binding::displayText() const {
    if (isMouse()) {
        for (const MouseName& name : kMouseNames) {
            if (name.button == mouse_) {
                return modifierText(modifiers_, QKeySequence::NativeText) +
                       QCoreApplication::translate("Binding", name.shown);
            }
        }
        return {};
    }
    return keySequence().toString(QKeySequence::NativeText);
}

QKeySequence Binding::keySequence() const {
    // Mouse bindings have no QKeySequence form. A null binding also gives the empty sequence,
    // which displayText() turns into empty text.
    if (isMouse() || key_ == 0) {
        return {};
    }
    return QKeySequence(QKeyCombination(modifiers_, static_cast<Qt::Key>(key_)));
}
