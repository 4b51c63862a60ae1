#pragma once

#include <QFont>

enum class KeyName;
class Preferences;

// How the danmaku handed to the renderer look and how many of them go, as the preferences say.
// Taken once per change of those preferences (DanmakuManager keeps the current one), so that
// making an item of a comment reads nothing but this.
struct DanmakuStyle {
    // The danmaku font: the system font at the font size preference.
    QFont font;
    // The speed factor of scrolling items.
    double speed = 1;
    // The density preference, 1…10: the share of each second's danmaku handed over, in tenths.
    float density = 10;

    static DanmakuStyle of(const Preferences& preferences);
    // Whether a change of the preference can change the style.
    static bool dependsOn(KeyName key);
};
