#pragma once

#include <QObject>
#include <QStringList>

#include "player/settings/DanmakuSettingViewControllerDelegate.h"
#include "player/settings/MediaSettingViewControllerDelegate.h"
#include "storage/Preferences.h"

// Stand-ins for the player screen behind the danmaku and media settings panels.
namespace panelstest {

// Records every call of the danmaku settings panel.
class FakeDanmakuDelegate : public QObject, public DanmakuSettingViewControllerDelegate {
public:
    QStringList calls;
    void danmakuSettingDidSelectSearchDanmaku() override { calls << QStringLiteral("search"); }
    void danmakuSettingDidSelectLoadDanmaku() override { calls << QStringLiteral("load"); }
};

// Records every call of the media settings panel.
class FakeMediaDelegate : public QObject, public MediaSettingViewControllerDelegate {
public:
    QStringList calls;
    void mediaSettingDidSelectLoadSubtitle() override { calls << QStringLiteral("loadSubtitle"); }
};

// What the rest of the player hears of a panel's changes: the keys the preferences announce, in
// order, by their stored names.
class PreferenceChanges : public QObject {
public:
    explicit PreferenceChanges(Preferences& preferences) {
        connect(&preferences, &Preferences::changed, this, [this](KeyName key) { keys << rawValue(key); });
    }
    QStringList keys;
};

}  // namespace panelstest
