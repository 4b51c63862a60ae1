/*
 * Builds the style from the font size, speed and density preferences; dependsOn() must name each
 * one of() reads, or DanmakuManager would keep a stale style.
 */
#include "danmaku/DanmakuStyle.h"

#include "danmaku/DanmakuManager.h"
#include "storage/Preferences.h"

DanmakuStyle DanmakuStyle::of(const Preferences& preferences) {
    return {DanmakuManager::danmakuFont(preferences.danmakuFontSize.get()), preferences.danmakuSpeed.get(),
            preferences.danmakuDensity.get()};
}

bool DanmakuStyle::dependsOn(KeyName key) {
    return key == KeyName::danmakuFontSize || key == KeyName::danmakuSpeed || key == KeyName::danmakuDensity;
}
