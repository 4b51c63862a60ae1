// The player screen over the fake service and real libVLC, shared by the player screen's tests.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <memory>
#include <random>

#include "danmaku/DanmakuManager.h"
#include "danmaku/render/BaseDanmaku.h"
#include "danmaku/render/DanmakuEngine.h"
#include "files/LocalFile.h"
#include "match/MatchsViewController.h"
#include "media/MediaPlayer.h"
#include "network/NetworkManager.h"
#include "player/PlayerViewController.h"
#include "player/playlist/PlayerListViewController.h"
#include "player/settings/MediaSettingViewController.h"
#include "player/ui/PlayerUIBottomView.h"
#include "player/ui/PlayerUIView.h"
#include "player/ui/TimeTipsView.h"
#include "session/FolderOpener.h"
#include "storage/HistoryManager.h"
#include "storage/Preferences.h"
#include "support/CatalogueEpisodes.h"
#include "support/FakeService.h"
#include "support/MediaFixtures.h"
#include "support/OmkLog.h"
#include "support/SpecialFiles.h"
#include "support/TestProfile.h"
#include "ui/BaseView.h"
#include "ui/Button.h"
#include "ui/DanmakuView.h"
#include "ui/HudView.h"

namespace tovalu::test {

// Sets the time and text only and leaves every other field at Comment's default. Tests that care
// just about timing can omit the text.
inline Comment comment(double time, const QString& text = QStringLiteral("弹幕")) {
    Comment c;
    c.time = time;
    c.message = text;
    return c;
}

// The ASSERT returns from this helper, not from the calling test, which runs on with the failure
// recorded. The file is flushed and closed when the local QFile goes out of scope.
inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// The first field of "p" is the time in seconds, so once loaded these two comments are found under
// the whole seconds 3 and 4 of danmakuDic().
inline const QByteArray kLocalDanmaku =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><i>"
    "<d p=\"3.5,1,25,16777215,0,0,0,0\">本地一</d>"
    "<d p=\"4.25,5,25,16711680,0,0,0,0\">本地二</d>"
    "</i>";

class PlayerViewControllerTest : public testing::Test {
protected:
    // The order matters: the service must be running before its URL is stored, and the preferences
    // must be in place before the screen that uses them is constructed.
    void SetUp() override {
        MediaPlayer::setInstanceArguments({QStringLiteral("--aout=dummy")});
        ASSERT_TRUE(service.start());
        Preferences::shared().host.set(service.hostUrl());
        // These follow each item's road to its end before looking at the screen; the picture
        // that comes before the danmaku is tested in tests/session and end to end.
        Preferences::shared().danmakuWaitBeforePlay.set(true);
        folder = TestProfile::makeDir(QStringLiteral("videos"));
        controller = std::make_unique<PlayerViewController>(PlayerServices::shared());
        controller->view();
        controller->show();
    }

    // Destroys the current screen, which may be a replacement the test made, while the service and
    // the folder name still exist.
    void TearDown() override { controller.reset(); }

    // An episode of the fake service that the file's hash matches exactly.
    QJsonObject episode(const FileRef& file, qint64 episodeId, const QList<double>& commentTimes) {
        return tovalu::test::catalogueEpisode(file, episodeId, commentTimes);
    }

    // Wraps the list in the object that the fake service takes as its catalogue; an empty list
    // means that no file can be matched.
    void serve(const QJsonArray& episodes) { service.setCatalogue(QJsonObject{{"episodes", episodes}}); }

    // Plays file and waits until its playback began; false when it did not within the bound.
    bool playAndWait(const std::function<void()>& start, QUrl* began = nullptr, qint64* episode = nullptr) {
        // The spy has to exist before start() runs. Its wait() counts only signals that arrive
        // while it is waiting, so start() must lead to playbackBegan through the event loop, not
        // emit it before returning.
        QSignalSpy spy(controller->session(), &PlaybackSession::playbackBegan);
        start();
        if (!spy.wait(10000)) {
            return false;
        }
        // Both outputs come from the first start seen, with the URL as argument 0 and the episode
        // id as argument 1. They stay untouched on failure.
        if (began) {
            *began = spy.first().at(0).toUrl();
        }
        if (episode) {
            *episode = spy.first().at(1).toLongLong();
        }
        return true;
    }

    // Skips messages already on their way out, so a text counts only while its message is really
    // up.
    QStringList hudTexts(HudView::Kind kind) {
        QStringList texts;
        for (HudView* hud : controller->findChildren<HudView*>()) {
            if (hud->kind() == kind && !hud->isHiding()) {
                texts.append(hud->text());
            }
        }
        return texts;
    }

    int matchRequests() { return static_cast<int>(service.requestsFor(FakeService::matchPath()).size()); }

    // Declared before controller, so that by member order too the service outlives the screen
    // using it.
    FakeService service;
    QString folder;
    std::unique_ptr<PlayerViewController> controller;
};

// Keeps the order of the files, so a comparison checks the play list's order as well as its
// contents.
inline QStringList names(const FileList& files) {
    QStringList list;
    for (const FileRef& file : files) {
        list.append(file->url().fileName());
    }
    return list;
}

}  // namespace tovalu::test
