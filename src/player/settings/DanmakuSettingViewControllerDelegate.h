#pragma once

#include <QString>

// What the danmaku settings panel asks of the player screen. Every call comes after the
// preference it concerns has been stored.
class DanmakuSettingViewControllerDelegate {
public:
    virtual ~DanmakuSettingViewControllerDelegate() = default;

    // Size in whole points: the danmaku font becomes the system font of that size.
    virtual void danmakuSettingDidChangeFontSize(int size) = 0;
    // Speed factor for every scrolling danmaku.
    virtual void danmakuSettingDidChangeSpeed(double speed) = 0;
    // Opacity 0…1 of the danmaku layer.
    virtual void danmakuSettingDidChangeAlpha(double alpha) = 0;
    // The stored display area changed.
    virtual void danmakuSettingDidChangeProportion() = 0;
    // The stored density changed (read when danmaku are next handed over).
    virtual void danmakuSettingDidChangeDensity() = 0;
    virtual void danmakuSettingDidChangeShowDanmaku(bool show) = 0;
    // Offset in whole seconds.
    virtual void danmakuSettingDidChangeOffsetTime(int offset) = 0;
    virtual void danmakuSettingDidSelectSearchDanmaku() = 0;
    virtual void danmakuSettingDidSelectLoadDanmaku() = 0;
    // A filter preference changed (the kinds shown, merging, the block list).
    virtual void danmakuSettingDidChangeFilter() {}
    // Where the danmaku of the playing item came from and how many there are, for the user.
    virtual QString danmakuSettingSourceText() { return {}; }
};
