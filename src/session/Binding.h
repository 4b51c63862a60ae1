#pragma once

#include <QKeySequence>
#include <QString>
#include <optional>

// One way to run an action: a key with its modifiers (Space, Ctrl+O, Shift+Right), or a mouse
// button or wheel direction with its modifiers (the side buttons, the middle button, the wheel
// turned up, down, left or right).
//
// Its stored form is readable and stable across languages: Qt's portable key text ("Ctrl+O",
// "Shift+Right", "?") or a mouse name after the modifiers ("MouseBack", "Ctrl+WheelLeft").
// A key is kept as the key that arrives: the keypad's Enter is Return, and a symbol typed with
// Shift ("?") carries no Shift, so that a binding matches whatever keyboard layout made it.
class Binding {
public:
    enum class Mouse { none, back, forward, middle, wheelUp, wheelDown, wheelLeft, wheelRight };

    Binding() = default;
    // A key (Qt::Key) with its modifiers, normalised as above.
    static Binding key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static Binding key(QKeyCombination combination) {
        return key(combination.key(), combination.keyboardModifiers());
    }
    static Binding mouse(Mouse button, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // The stored form back; absent for anything else (several keys in a row, unknown names).
    static std::optional<Binding> parse(const QString& text);
    QString toString() const;
    // As a person reads it in the current language ("Ctrl+O", "鼠标后退键").
    QString displayText() const;

    bool isNull() const { return key_ == 0 && mouse_ == Mouse::none; }
    bool isMouse() const { return mouse_ != Mouse::none; }
    int keyCode() const { return key_; }
    Mouse mouseButton() const { return mouse_; }
    Qt::KeyboardModifiers modifiers() const { return modifiers_; }
    // The key as a menu item's shortcut; empty for a mouse binding.
    QKeySequence keySequence() const;

    friend bool operator==(const Binding& a, const Binding& b) {
        return a.key_ == b.key_ && a.mouse_ == b.mouse_ && a.modifiers_ == b.modifiers_;
    }

private:
    int key_ = 0;
    Mouse mouse_ = Mouse::none;
    Qt::KeyboardModifiers modifiers_;
};
