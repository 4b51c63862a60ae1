#pragma once

#include <QObject>
#include <QStringList>

#include "player/settings/DanmakuSettingViewControllerDelegate.h"
#include "player/settings/MediaSettingViewControllerDelegate.h"

// Stand-ins for the player screen behind the danmaku and media settings panels.
namespace panelstest {

// Records every call of the danmaku settings panel.
class FakeDanmakuDelegate : public QObject, public DanmakuSettingViewControllerDelegate {
public:
    QStringList calls;
    void danmakuSettingDidChangeFontSize(int size) override {
        calls << QStringLiteral("fontSize %1").arg(size);
    }
    void danmakuSettingDidChangeSpeed(double speed) override {
        calls << QStringLiteral("speed %1").arg(speed);
    }
    void danmakuSettingDidChangeAlpha(double alpha) override {
        calls << QStringLiteral("alpha %1").arg(alpha);
    }
    void danmakuSettingDidChangeProportion() override { calls << QStringLiteral("proportion"); }
    void danmakuSettingDidChangeDensity() override { calls << QStringLiteral("density"); }
    void danmakuSettingDidChangeShowDanmaku(bool show) override {
        calls << QStringLiteral("show %1").arg(show ? "on" : "off");
    }
    void danmakuSettingDidChangeOffsetTime(int offset) override {
        calls << QStringLiteral("offset %1").arg(offset);
    }
    void danmakuSettingDidSelectSearchDanmaku() override { calls << QStringLiteral("search"); }
    void danmakuSettingDidSelectLoadDanmaku() override { calls << QStringLiteral("load"); }
    void danmakuSettingDidChangeFilter() override { calls << QStringLiteral("filter"); }
};

// Records every call of the media settings panel.
class FakeMediaDelegate : public QObject, public MediaSettingViewControllerDelegate {
public:
    QStringList calls;
    void mediaSettingDidChangeSubtitleSafeArea(bool on) override {
        calls << QStringLiteral("safeArea %1").arg(on ? "on" : "off");
    }
    void mediaSettingDidChangePlayerSpeed(double rate) override {
        calls << QStringLiteral("speed %1").arg(rate);
    }
    void mediaSettingDidChangePlayerMode() override { calls << QStringLiteral("mode"); }
    void mediaSettingDidSelectLoadSubtitle() override { calls << QStringLiteral("loadSubtitle"); }
};

}  // namespace panelstest
