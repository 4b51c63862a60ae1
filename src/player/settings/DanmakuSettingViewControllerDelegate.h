#pragma once

#include <QString>

// What the danmaku settings panel asks of the player screen. The values the panel changes are
// stored, and whoever uses one hears of it from the preferences.
class DanmakuSettingViewControllerDelegate {
public:
    virtual ~DanmakuSettingViewControllerDelegate() = default;

    virtual void danmakuSettingDidSelectSearchDanmaku() = 0;
    virtual void danmakuSettingDidSelectLoadDanmaku() = 0;
    // The "弹幕来源" panel.
    virtual void danmakuSettingDidSelectSources() {}
    // Where the danmaku of the playing item came from and how many there are, for the user.
    virtual QString danmakuSettingSourceText() { return {}; }
};
