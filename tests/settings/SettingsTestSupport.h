#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>

#include "files/File.h"
#include "player/playlist/PlayerListViewControllerDelegate.h"
#include "player/settings/DanmakuSettingViewControllerDelegate.h"
#include "player/settings/MediaSettingViewControllerDelegate.h"
#include "settings/TextFieldAlert.h"

class MediaPlayer;
class TableView;
class QWidget;

namespace settingstest {

// Runs the event loop until `condition` holds or `ms` pass; whether it held.
bool waitUntil(const std::function<bool()>& condition, int ms = 10000);

// Double-clicks a row of the table as the pointer would.
void doubleClickRow(TableView* table, int row);
// Opens the table's context menu over a row (the row becomes the clicked row) and closes it.
void openContextMenuAt(TableView* table, int row);

// Answers an alert once its modal loop runs: types `text` and presses "确定", or presses "取消"
// when no text is given.
inline void answer(TextFieldAlert* alert, std::optional<QString> text) {
    QPointer<TextFieldAlert> guard(alert);
    QTimer::singleShot(0, alert, [guard, text] {
        if (!guard) return;
        if (text) {
            guard->textField()->setText(*text);
            guard->okButton()->click();
        } else {
            guard->cancelButton()->click();
        }
    });
}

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

// Stands in for the player screen: the real engine, a record of the rest.
class FakePlayerListDelegate : public QObject, public PlayerListViewControllerDelegate {
public:
    explicit FakePlayerListDelegate(MediaPlayer* engine) : engine(engine) {}
    MediaPlayer* player() override { return engine; }
    void dismissPresentedPanels() override {
        calls << QStringLiteral("dismiss");
        if (onDismiss) onDismiss();
    }
    void playFile(const FileRef& file) override {
        calls << QStringLiteral("play ") + (file ? file->url().fileName() : QString());
    }

    MediaPlayer* engine;
    QStringList calls;
    std::function<void()> onDismiss;
};

}  // namespace settingstest
