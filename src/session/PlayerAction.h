#pragma once

#include <QString>
#include <vector>

#include "session/Binding.h"

// One command of the player as the menus, the keys, the mouse and the desktop bus know it: its
// id (also its name in the stored bindings), its text and group (Chinese sources, translated
// when read) and the bindings it has until the user changes them. What it does is the handler
// its owner gives the ActionTable.
struct PlayerAction {
    const char* id;
    const char* group;
    // May hold "%1", filled with textArgument (the seconds of a jump).
    const char* text;
    std::vector<Binding> defaults;
    double textArgument = 0;

    QString name() const { return QString::fromLatin1(id); }
    // In the current language.
    QString displayText() const;
    QString groupText() const;
};
