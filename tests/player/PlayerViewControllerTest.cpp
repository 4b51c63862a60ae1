#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMainWindow>
#include <QMimeData>
#include <QTimer>
#include <QWindow>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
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
#include "storage/HistoryManager.h"
#include "storage/Preferences.h"
#include "support/FakeService.h"
#include "support/MediaFixtures.h"
#include "support/OmkLog.h"
#include "support/TestProfile.h"
#include "ui/BaseView.h"
#include "ui/Button.h"
#include "ui/HudView.h"

using namespace tovalu::test;

namespace {

Comment comment(double time, const QString& text = QStringLiteral("弹幕")) {
    Comment c;
    c.time = time;
    c.message = text;
    return c;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

const QByteArray kLocalDanmaku =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><i>"
    "<d p=\"3.5,1,25,16777215,0,0,0,0\">本地一</d>"
    "<d p=\"4.25,5,25,16711680,0,0,0,0\">本地二</d>"
    "</i>";

class PlayerViewControllerTest : public testing::Test {
protected:
    void SetUp() override {
        MediaPlayer::setInstanceArguments({QStringLiteral("--aout=dummy")});
        ASSERT_TRUE(service.start());
        Preferences::shared().host.set(service.hostUrl());
        folder = TestProfile::makeDir(QStringLiteral("videos"));
        controller = std::make_unique<PlayerViewController>();
        controller->view();
        controller->show();
    }

    void TearDown() override { controller.reset(); }

    // An episode of the fake service that the file's hash matches exactly.
    QJsonObject episode(const FileRef& file, qint64 episodeId, const QList<double>& commentTimes) {
        const Result<QString> hash = NetworkManager::fileHash(*file);
        EXPECT_TRUE(hash.ok());
        QJsonArray comments;
        int cid = 1;
        for (double time : commentTimes) {
            comments.append(
                QJsonObject{{"cid", cid++},
                            {"p", QString::number(time) + QStringLiteral(",1,16777215,[test]user")},
                            {"m", QStringLiteral("来自服务")}});
        }
        return QJsonObject{{"episodeId", episodeId},
                           {"animeId", episodeId / 1000},
                           {"animeTitle", QStringLiteral("测试动画")},
                           {"episodeTitle", QStringLiteral("第%1话").arg(episodeId)},
                           {"type", "tvseries"},
                           {"typeDescription", QStringLiteral("TV动画")},
                           {"fileHashes", QJsonArray{hash.ok() ? hash.value() : QString()}},
                           {"fileNames", QJsonArray{file->url().fileName()}},
                           {"comments", comments}};
    }

    void serve(const QJsonArray& episodes) { service.setCatalogue(QJsonObject{{"episodes", episodes}}); }

    // Plays file and waits until its playback began; false when it did not within the bound.
    bool playAndWait(const std::function<void()>& start, QUrl* began = nullptr, qint64* episode = nullptr) {
        QSignalSpy spy(controller.get(), &PlayerViewController::playbackBegan);
        start();
        if (!spy.wait(10000)) {
            return false;
        }
        if (began) {
            *began = spy.first().at(0).toUrl();
        }
        if (episode) {
            *episode = spy.first().at(1).toLongLong();
        }
        return true;
    }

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

    FakeService service;
    QString folder;
    std::unique_ptr<PlayerViewController> controller;
};

QStringList names(const FileList& files) {
    QStringList list;
    for (const FileRef& file : files) {
        list.append(file->url().fileName());
    }
    return list;
}

}  // namespace

TEST_F(PlayerViewControllerTest, OpensFilesInOrderAndPlaysTheFirstOnceMatched) {
    const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    const FileRef b = copyMedia(QStringLiteral("red-blue.mkv"), folder, QStringLiteral("b.mkv"));
    serve({episode(a, 1001, {12.5, 12.75, 13.2}), episode(b, 1002, {})});

    QUrl began;
    qint64 episodeId = -1;
    ASSERT_TRUE(playAndWait([&] { controller->openFiles({a, b}); }, &began, &episodeId));
    EXPECT_EQ(began, a->url());
    EXPECT_EQ(episodeId, 1001);
    EXPECT_EQ(names(controller->playList()), (QStringList{"a.mp4", "b.mkv"}));
    EXPECT_EQ(controller->playItemMap().size(), 2);
    EXPECT_EQ(controller->playItemMap().value(a->url())->episodeId, 1001);
    EXPECT_EQ(controller->playItemMap().value(b->url())->episodeId, 0);
    EXPECT_EQ(controller->currentPlayItem()->url(), a->url());
    ASSERT_EQ(controller->danmakuDic().count(12), 1u);
    EXPECT_EQ(controller->danmakuDic().at(12).size(), 2u);
    EXPECT_EQ(controller->danmakuDic().at(13).size(), 1u);

    // Opening a file that is already listed starts it again, matching included.
    const int before = matchRequests();
    ASSERT_TRUE(playAndWait([&] { controller->openFiles({LocalFile::make(a->url())}); }));
    EXPECT_EQ(matchRequests(), before + 1);
    EXPECT_EQ(controller->playList().size(), 2u);

    controller->player()->remove(b);
    EXPECT_EQ(names(controller->playList()), QStringList{"a.mp4"});

    // Next on the last item does nothing.
    controller->playNext();
    QCoreApplication::processEvents();
    EXPECT_EQ(matchRequests(), before + 1);
    EXPECT_EQ(controller->currentPlayItem()->url(), a->url());
}

TEST_F(PlayerViewControllerTest, NextPlaysTheFollowingEntry) {
    const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    const FileRef b = copyMedia(QStringLiteral("red-blue.mkv"), folder, QStringLiteral("b.mkv"));
    serve({episode(a, 1001, {}), episode(b, 1002, {})});
    ASSERT_TRUE(playAndWait([&] { controller->openFiles({a, b}); }));
    QUrl began;
    ASSERT_TRUE(playAndWait([&] { controller->playNext(); }, &began));
    EXPECT_EQ(began, b->url());
}

TEST_F(PlayerViewControllerTest, AVideoPlaysWhenItsDanmakuCannotBeHad) {
    struct Row {
        const char* what;
        QString path;  // the request that fails
        FakeService::Answer answer;
    };
    FakeService::Answer dropped;
    dropped.closeConnection = true;
    FakeService::Answer serverError;
    serverError.status = 500;
    serverError.body = "<html>Internal Server Error</html>";
    serverError.contentType = "text/html";
    FakeService::Answer notJson;
    notJson.body = "this is not json";
    const Row rows[] = {
        {"connection dropped", FakeService::matchPath(), dropped},
        {"HTTP 500 with a page", FakeService::matchPath(), serverError},
        {"an answer that is not JSON", FakeService::matchPath(), notJson},
        {"the comment download fails", FakeService::commentPath(1001), serverError},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QString::fromLatin1(row.what) + ".mp4");
        serve({episode(a, 1001, {2.5})});
        service.clearScripts();
        service.script(row.path, row.answer);
        qint64 episodeId = -1;
        ASSERT_TRUE(playAndWait([&] { controller->openFiles({a}); }, nullptr, &episodeId));
        EXPECT_EQ(episodeId, 0);
        EXPECT_TRUE(controller->danmakuDic().empty());
        EXPECT_TRUE(waitUntil([&] {
            return hudTexts(HudView::Kind::error).join(' ').contains(QStringLiteral("弹幕加载失败"));
        }));
        EXPECT_EQ(controller->currentPlayItem()->url(), a->url());
    }
}

TEST_F(PlayerViewControllerTest, AFailedMatchStillPlaysWithTheLocalDanmaku) {
    const FileRef video = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("Ep 01.mp4"));
    writeFile(folder + "/Ep 01.xml", kLocalDanmaku);
    FakeService::Answer serverError;
    serverError.status = 500;
    service.script(FakeService::matchPath(), serverError);
    ASSERT_TRUE(playAndWait([&] { controller->openFiles({video}); }));
    EXPECT_EQ(controller->danmakuDic().count(3), 1u);
    EXPECT_TRUE(waitUntil(
        [&] { return hudTexts(HudView::Kind::error).join(' ').contains(QStringLiteral("弹幕加载失败")); }));
    // Not asked again for this item.
    EXPECT_EQ(service.requestsFor(FakeService::matchPath()).size(), 1);
}

TEST_F(PlayerViewControllerTest, AnEmptyLocalDanmakuFileKeepsTheServiceComments) {
    const FileRef video = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("Ep 01.mp4"));
    writeFile(folder + "/Ep 01.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><i></i>");
    serve({episode(video, 1001, {7.5})});
    ASSERT_TRUE(playAndWait([&] { controller->openFiles({video}); }));
    EXPECT_EQ(controller->danmakuDic().count(7), 1u);
    EXPECT_TRUE(waitUntil([&] {
        return hudTexts(HudView::Kind::message).contains(QStringLiteral("本地弹幕文件中没有弹幕"));
    }));
}

TEST_F(PlayerViewControllerTest, AFileThatCannotBeReadPlaysNothing) {
    QSignalSpy began(controller.get(), &PlayerViewController::playbackBegan);
    const FileRef missing = LocalFile::make(QUrl::fromLocalFile(folder + "/gone.mkv"));
    controller->openFiles({missing});
    ASSERT_TRUE(waitUntil([&] {
        const QStringList errors = hudTexts(HudView::Kind::error);
        return !errors.isEmpty() && errors.join(' ').contains(QStringLiteral("gone.mkv"));
    }));
    EXPECT_EQ(began.count(), 0);
}

TEST_F(PlayerViewControllerTest, WatchPositionIsSavedAndOfferedForResuming) {
    const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    serve({episode(a, 1001, {})});
    HistoryManager::shared().saveWatchTime(QStringLiteral("1001"), 0.4);

    QSignalSpy prompt(controller.get(), &PlayerViewController::resumePromptShown);
    ASSERT_TRUE(playAndWait([&] { controller->openFiles({a}); }));
    ASSERT_TRUE(prompt.wait(5000));
    EXPECT_DOUBLE_EQ(prompt.first().first().toDouble(), 0.4);

    MediaPlayer* player = controller->player();
    ASSERT_TRUE(waitUntil([&] { return player->length() > 0 && player->isPlaying(); }));
    player->pause();
    controller->seek(0.5);
    ASSERT_TRUE(waitUntil([&] { return std::abs(player->position() - 0.5f) < 0.05f; }));
    controller->saveWatchPosition();
    ASSERT_TRUE(HistoryManager::shared().storeObject().contains(QStringLiteral("1001")));
    EXPECT_NEAR(HistoryManager::shared().storeObject().value(QStringLiteral("1001")), 0.5, 0.05);

    // Left at 99 % or later: finished, the entry goes.
    controller->seek(0.995);
    ASSERT_TRUE(waitUntil([&] { return player->position() >= 0.99f; }));
    controller->saveWatchPosition();
    EXPECT_FALSE(HistoryManager::shared().storeObject().contains(QStringLiteral("1001")));
}

TEST_F(PlayerViewControllerTest, PlayingWithoutAnEpisodeNeverTouchesTheHistory) {
    const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    controller->openFiles({a});
    HistoryManager::shared().saveWatchTime(QStringLiteral("0"), 0.3);
    qint64 episodeId = -1;
    ASSERT_TRUE(playAndWait([&] { controller->playNow(a); }, nullptr, &episodeId));
    EXPECT_EQ(episodeId, 0);
    EXPECT_TRUE(controller->danmakuDic().empty());
    MediaPlayer* player = controller->player();
    ASSERT_TRUE(waitUntil([&] { return player->length() > 0; }));
    controller->seek(0.5);
    controller->saveWatchPosition();
    EXPECT_EQ(HistoryManager::shared().storeObject(), (QHash<QString, double>{{"0", 0.3}}));
}

TEST_F(PlayerViewControllerTest, SubtitleBesideTheVideoIsChosenByKeywordOrder) {
    const FileRef video = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("ep.mp4"));
    const QByteArray srt = "1\n00:00:00,000 --> 00:00:09,000\nline\n";
    writeFile(folder + "/ep.K2.srt", srt);
    writeFile(folder + "/ep.K1.srt", srt);
    writeFile(folder + "/other.K1.srt", srt);
    Preferences::shared().setSubtitleLoadOrder(QStringList{"K1", "K2"});
    serve({episode(video, 1001, {})});

    ASSERT_TRUE(playAndWait([&] { controller->openFiles({video}); }));
    MediaPlayer* player = controller->player();
    ASSERT_TRUE(waitUntil([&] { return player->currentSubTitleFile() != nullptr; }));
    EXPECT_EQ(player->currentSubTitleFile()->name(), QStringLiteral("ep.K1.srt"));
    EXPECT_TRUE(hudTexts(HudView::Kind::message).contains(QStringLiteral("加载本地字幕成功！")));
}

TEST_F(PlayerViewControllerTest, CompanionDanmakuReplacesTheServiceComments) {
    const FileRef video = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("Ep 01.mp4"));
    writeFile(folder + "/Ep 01.xml", kLocalDanmaku);
    serve({episode(video, 1001, {7.5})});

    ASSERT_TRUE(playAndWait([&] { controller->openFiles({video}); }));
    EXPECT_EQ(controller->danmakuDic().count(7), 0u);
    ASSERT_EQ(controller->danmakuDic().count(3), 1u);
    EXPECT_EQ(controller->danmakuDic().at(3).front().comment().message, QStringLiteral("本地一"));
    EXPECT_TRUE(waitUntil(
        [&] { return hudTexts(HudView::Kind::message).contains(QStringLiteral("加载本地弹幕成功！")); }));
}

TEST_F(PlayerViewControllerTest, UnreadableCompanionDanmakuFallsBackWithItsError) {
    const FileRef video = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("Ep 01.mp4"));
    writeFile(folder + "/Ep 01.xml", "this is < not xml");
    serve({episode(video, 1001, {7.5})});

    ASSERT_TRUE(playAndWait([&] { controller->openFiles({video}); }));
    EXPECT_EQ(controller->danmakuDic().count(7), 1u);
    EXPECT_TRUE(waitUntil([&] { return !hudTexts(HudView::Kind::error).isEmpty(); }));
}

TEST_F(PlayerViewControllerTest, DanmakuAreHandedOverOncePerSecondThinnedByDensity) {
    const FileRef file = mediaFile(QStringLiteral("not-media.mkv"));
    controller->beginPlayback(file, 0,
                              DanmakuManager::shared().makeDanmakuTable(QList<Comment>{
                                  comment(12.2), comment(12.5), comment(12.75), comment(13.4)}));
    // No event loop runs from here on: only the test moves the renderer's clock.
    DanmakuEngine* engine = controller->danmakuEngine();
    engine->pause();
    quint32 k = 1u << 23;  // every draw is 5.0
    controller->setDensityRandomSource([&k] { return k; });
    Preferences::shared().danmakuDensity.set(10);

    auto handOverAt = [&](double t) {
        engine->setTime(t);  // a clock write clears what the renderer held
        controller->timeChanged();
        return engine->displayedItems();
    };

    auto items = handOverAt(12.10);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_NEAR(items[2].item->time(), 12.85, 1e-9);  // keeps its place within the second
    EXPECT_EQ(controller->danmakuTime(), 12u);
    EXPECT_TRUE(handOverAt(12.40).empty());
    EXPECT_TRUE(handOverAt(12.90).empty());
    EXPECT_EQ(handOverAt(13.05).size(), 1u);
    // Back into second 12: handed over again, with new items.
    items = handOverAt(12.5);
    EXPECT_EQ(items.size(), 3u);
    // A second without danmaku still counts as processed.
    EXPECT_TRUE(handOverAt(20.0).empty());
    EXPECT_EQ(controller->danmakuTime(), 20u);

    // Density 0 keeps nothing unless the draw is exactly 0; density 5 keeps a draw of 5.
    Preferences::shared().danmakuDensity.set(0);
    EXPECT_TRUE(handOverAt(12.3).empty());
    k = 0;
    EXPECT_EQ(handOverAt(13.3).size(), 1u);
    k = 1u << 23;
    Preferences::shared().danmakuDensity.set(5);
    EXPECT_EQ(handOverAt(12.3).size(), 3u);
    Preferences::shared().danmakuDensity.set(4.5f);
    EXPECT_TRUE(handOverAt(13.3).empty());

    // A negative clock hands nothing over.
    EXPECT_TRUE(handOverAt(-0.5).empty());
}

TEST_F(PlayerViewControllerTest, PickedFilesAreRoutedByKind) {
    const FileRef video = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    writeFile(folder + "/picked.XML", kLocalDanmaku);
    writeFile(folder + "/picked.srt", "1\n00:00:00,000 --> 00:00:09,000\nline\n");
    serve({episode(video, 1001, {})});
    ASSERT_TRUE(playAndWait([&] { controller->openFiles({video}); }));
    const int requests = matchRequests();

    // A cancelled dialog: nothing.
    controller->handlePickedFiles(Error(QStringLiteral("LocalError"), 2, QStringLiteral("选择文件失败")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(hudTexts(HudView::Kind::error).isEmpty());

    // One danmaku file: loaded without restarting playback.
    controller->handlePickedFiles(FileList{LocalFile::make(QUrl::fromLocalFile(folder + "/picked.XML"))});
    ASSERT_TRUE(waitUntil([&] { return controller->danmakuDic().count(3) == 1; }));
    EXPECT_TRUE(hudTexts(HudView::Kind::message).contains(QStringLiteral("加载本地弹幕成功！")));

    // One subtitle file: attached to the playing video.
    controller->handlePickedFiles(FileList{LocalFile::make(QUrl::fromLocalFile(folder + "/picked.srt"))});
    ASSERT_TRUE(waitUntil([&] {
        return controller->player()->currentSubTitleFile() &&
               controller->player()->currentSubTitleFile()->name() == QStringLiteral("picked.srt");
    }));
    EXPECT_EQ(matchRequests(), requests);

    // Two files: both opened as media.
    const FileRef b = copyMedia(QStringLiteral("red-blue.mkv"), folder, QStringLiteral("b.mkv"));
    const FileRef c = copyMedia(QStringLiteral("two-tracks.mkv"), folder, QStringLiteral("c.mkv"));
    controller->handlePickedFiles(FileList{b, c});
    EXPECT_EQ(names(controller->playList()), (QStringList{"a.mp4", "b.mkv", "c.mkv"}));
}

TEST_F(PlayerViewControllerTest, DanmakuAreaFollowsProportionAndSafeArea) {
    controller->resize(800, 600);
    QWidget* area = controller->danmakuView();
    BaseView* canvas = controller->danmakuCanvas();
    EXPECT_EQ(canvas->height(), 510);  // the bottom 15 % stays free for subtitles
    EXPECT_EQ(area->height(), 127);    // 25 % of the canvas

    Preferences::shared().danmakuStoreProportion.set(50);
    controller->danmakuSettingDidChangeProportion();
    EXPECT_EQ(area->height(), 255);
    // The green flash shows the new extent.
    ASSERT_TRUE(bgColor(area).has_value());
    EXPECT_EQ(bgColor(area)->green(), 180);
    EXPECT_TRUE(waitUntil([&] { return !bgColor(area).has_value(); }, 3000));

    Preferences::shared().subtitleSafeArea.set(false);
    controller->mediaSettingDidChangeSubtitleSafeArea(false);
    EXPECT_EQ(canvas->height(), 600);
    EXPECT_EQ(area->height(), 300);

    controller->danmakuSettingDidChangeShowDanmaku(false);
    EXPECT_TRUE(canvas->isHidden());
    controller->danmakuSettingDidChangeShowDanmaku(true);
    EXPECT_FALSE(canvas->isHidden());
    controller->danmakuSettingDidChangeAlpha(0.4);
    EXPECT_DOUBLE_EQ(controller->danmakuEngine()->opacity(), 0.4);
    EXPECT_EQ(canvas->graphicsEffect(), nullptr);  // no off-screen pass over the whole area
    controller->danmakuSettingDidChangeOffsetTime(3);
    EXPECT_DOUBLE_EQ(controller->danmakuEngine()->offsetTime(), 3.0);
}

TEST_F(PlayerViewControllerTest, KeysSeekToggleAndAreClamped) {
    const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    serve({episode(a, 1001, {})});
    ASSERT_TRUE(playAndWait([&] { controller->openFiles({a}); }));
    MediaPlayer* player = controller->player();
    DanmakuEngine* engine = controller->danmakuEngine();
    ASSERT_TRUE(waitUntil([&] { return player->length() > 0 && player->isPlaying(); }));

    // Space pauses; the renderer follows the engine's status report.
    QTest::keyClick(controller.get(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return !player->isPlaying() && !engine->isStarted(); }));

    // At 3 s, Left lands at the start.
    controller->seek(0.3);
    QTest::keyClick(controller.get(), Qt::Key_Left);
    EXPECT_NEAR(engine->time(), 0.0, 0.05);

    // Tab is consumed: the focus stays.
    controller->setFocus();
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(controller.get(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), focused);

    // Space again resumes.
    QTest::keyClick(controller.get(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return player->isPlaying() && engine->isStarted(); }));

    // Return toggles full screen.
    QTest::keyClick(controller.get(), Qt::Key_Return);
    EXPECT_TRUE(controller->window()->windowState().testFlag(Qt::WindowFullScreen));
    QTest::keyClick(controller.get(), Qt::Key_Return);
    EXPECT_FALSE(controller->window()->windowState().testFlag(Qt::WindowFullScreen));
}

TEST_F(PlayerViewControllerTest, TheWheelOverThePictureStepsTheKeptVolume) {
    // The volume kept from the last run is where the player starts.
    Preferences::shared().playerVolume.set(60);
    controller = std::make_unique<PlayerViewController>();
    controller->view();
    controller->show();
    EXPECT_EQ(controller->volume(), 60);

    // A turn over the picture reaches the screen itself, since nothing over the picture takes
    // it (Qt passes only the window system's turns on to parents; tests/e2e/mpris.sh turns a
    // real wheel over the picture).
    QWidget* overPicture = controller.get();
    const auto turn = [&](QPoint angle, bool inverted) {
        const QPointF at = overPicture->rect().center();
        QWheelEvent event(at, overPicture->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, inverted);
        QApplication::sendEvent(overPicture, &event);
    };
    struct Case {
        const char* what;
        QPoint angle;
        bool inverted;
        int volume;
        QString hud;  // empty: no new message
    };
    const Case cases[] = {
        {"one notch away from the hand: one key step up", {0, 120}, false, 80, "音量 80%"},
        {"half a notch: not yet", {0, 60}, false, 80, ""},
        {"the other half completes it", {0, 60}, false, 100, "音量 100%"},
        {"past full stays full", {0, 120}, false, 100, "音量 100%"},
        {"one notch towards the hand: one step down", {0, -120}, false, 80, "音量 80%"},
        {"a half notch back, then the other way: the half is dropped", {0, 60}, false, 80, ""},
        {"", {0, -60}, false, 80, ""},
        {"natural scrolling reports the turn reversed", {0, -120}, true, 100, "音量 100%"},
        {"sideways turns are not the volume's", {120, 0}, false, 100, ""},
        {"five notches at once reach silence", {0, -600}, false, 0, "音量 0%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (HudView* hud : controller->findChildren<HudView*>()) {
            hud->dismiss(false);
        }
        turn(c.angle, c.inverted);
        EXPECT_EQ(controller->volume(), c.volume);
        const QStringList shown = hudTexts(HudView::Kind::message);
        EXPECT_EQ(shown, c.hud.isEmpty() ? QStringList() : QStringList{c.hud});
    }
    EXPECT_EQ(Preferences::shared().playerVolume.get(), 0);

    // The keys step the same kept volume.
    QTest::keyClick(controller.get(), Qt::Key_Up);
    EXPECT_EQ(controller->volume(), 20);
    EXPECT_EQ(Preferences::shared().playerVolume.get(), 20);

    // A stored value out of range (an older build, a hand-edited store) starts within it.
    Preferences::shared().playerVolume.set(250);
    controller = std::make_unique<PlayerViewController>();
    EXPECT_EQ(controller->volume(), 100);
    Preferences::shared().playerVolume.set(-3);
    controller = std::make_unique<PlayerViewController>();
    EXPECT_EQ(controller->volume(), 0);
}

TEST_F(PlayerViewControllerTest, JumpsWithoutMediaSeekToTheStart) {
    controller->danmakuEngine()->setTime(30);
    controller->jump(5);
    EXPECT_DOUBLE_EQ(controller->danmakuEngine()->time(), 0.0);
    // Nothing playing and an empty list: the danmaku search does nothing.
    controller->searchDanmakuForCurrentFile();
    EXPECT_EQ(controller->matchWindowController(), nullptr);
}

TEST_F(PlayerViewControllerTest, WithoutFastMatchTheUserPicksInTheMatchPanel) {
    const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    const FileRef b = copyMedia(QStringLiteral("red-blue.mkv"), folder, QStringLiteral("b.mkv"));
    serve({episode(a, 1001, {2.5}), episode(b, 1002, {})});
    Preferences::shared().fastMatch.set(false);

    // Even an exact match goes through the panel.
    QSignalSpy shown(controller.get(), &PlayerViewController::matchWindowShown);
    controller->openFiles({a, b});
    ASSERT_TRUE(shown.wait(10000));
    QPointer<WindowController> window = controller->matchWindowController();
    ASSERT_TRUE(window);
    auto* panel = qobject_cast<MatchsViewController*>(window->window()->centralWidget());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->file()->url(), a->url());
    EXPECT_EQ(window->window()->windowTitle(), panel->title());
    EXPECT_TRUE(window->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(controller->currentPlayItem());

    // Choosing an episode closes the window, loads its comments and plays.
    qint64 episodeId = -1;
    ASSERT_TRUE(playAndWait([&] { controller->didSelectEpisode(panel, 1001); }, nullptr, &episodeId));
    EXPECT_EQ(episodeId, 1001);
    EXPECT_EQ(controller->matchWindowController(), nullptr);
    EXPECT_EQ(controller->danmakuDic().count(2), 1u);

    // The danmaku search row opens the panel for the current item; play-now goes on without the
    // service's danmaku.
    controller->searchDanmakuForCurrentFile();
    ASSERT_TRUE(controller->matchWindowController());
    panel =
        qobject_cast<MatchsViewController*>(controller->matchWindowController()->window()->centralWidget());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->file()->url(), a->url());
    QSignalSpy replaced(controller.get(), &PlayerViewController::danmakuReplaced);
    controller->didSelectPlayNow(panel);
    ASSERT_TRUE(replaced.wait(10000));
    EXPECT_EQ(replaced.first().at(0).toLongLong(), 0);
    EXPECT_TRUE(controller->danmakuDic().empty());
    EXPECT_EQ(controller->matchWindowController(), nullptr);
}

TEST_F(PlayerViewControllerTest, ClosingTheMatchWindowForgetsIt) {
    const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    serve({});
    controller->openFiles({a});
    ASSERT_TRUE(waitUntil([&] { return controller->matchWindowController() != nullptr; }));
    // Only one match window at a time.
    QPointer<WindowController> first = controller->matchWindowController();
    controller->showMatchWindow(false, std::nullopt, a);
    EXPECT_NE(controller->matchWindowController(), first.data());
    EXPECT_TRUE(waitUntil([&] { return first.isNull(); }));
    controller->matchWindowController()->close();
    EXPECT_EQ(controller->matchWindowController(), nullptr);
    EXPECT_FALSE(controller->currentPlayItem());
}

TEST_F(PlayerViewControllerTest, OnePanelAtATime) {
    controller->presentPlayerListPanel(controller.get());
    ASSERT_EQ(controller->presentedViewControllers().size(), 1);
    EXPECT_TRUE(qobject_cast<PlayerListViewController*>(controller->presentedViewControllers().first()));
    QPointer<ViewController> list = controller->presentedViewControllers().first();

    controller->presentMediaSettingPanel(controller.get());
    ASSERT_EQ(controller->presentedViewControllers().size(), 1);
    EXPECT_TRUE(qobject_cast<MediaSettingViewController*>(controller->presentedViewControllers().first()));
    EXPECT_TRUE(waitUntil([&] { return list.isNull(); }));

    controller->dismissPresentedPanels();
    EXPECT_TRUE(controller->presentedViewControllers().isEmpty());
}

TEST_F(PlayerViewControllerTest, OneClickOnAnotherPanelButtonSwitchesPanels) {
    // The panels are as tall as the test screen and kept within it: a window beside the
    // screen keeps them off the bar's buttons, as a larger screen would.
    controller->move(controller->screen()->geometry().topRight() + QPoint(1, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.get()));
    PlayerUIBottomView* bar = controller->uiView()->bottomView();
    // A click as the window system delivers it: to the window, which hands it to an open
    // popup first.
    const auto click = [](QWidget* widget) {
        QWidget* top = widget->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {},
                          widget->mapTo(top, widget->rect().center()));
    };
    const auto openPanel = [&]() -> std::string {
        const QList<ViewController*> panels = controller->presentedViewControllers();
        if (panels.size() != 1 || QApplication::activePopupWidget() != panels.first()) {
            return panels.isEmpty() ? "none" : "not one open popup";
        }
        return panels.first()->metaObject()->className();
    };

    click(bar->danmakuSettingButton());
    EXPECT_EQ(openPanel(), "DanmakuSettingViewController");
    click(bar->mediaSettingButton());
    EXPECT_EQ(openPanel(), "MediaSettingViewController");
    click(bar->playerListButton());
    EXPECT_EQ(openPanel(), "PlayerListViewController");
    click(bar->danmakuSettingButton());
    EXPECT_EQ(openPanel(), "DanmakuSettingViewController");
    // The open panel's own button closes it.
    click(bar->danmakuSettingButton());
    EXPECT_EQ(openPanel(), "none");

    // With nothing to play, the play button (pressed while a panel is open, too) leaves the
    // icon on play.
    click(bar->playButton());
    click(bar->mediaSettingButton());
    click(bar->playButton());
    EXPECT_EQ(openPanel(), "none");
    EXPECT_FALSE(controller->uiView()->isPlay());
    EXPECT_FALSE(bar->playButton()->state());
}

TEST_F(PlayerViewControllerTest, PointerMovementBringsTheBarsBack) {
    PlayerUIView* overlay = controller->uiView();
    overlay->setControlAnimationDuration(0);
    overlay->hideControlView();
    ASSERT_TRUE(waitUntil([&] { return overlay->hiddenControlView(); }));
    QTest::mouseMove(overlay->gestureView(), QPoint(200, 200));
    QMouseEvent move(QEvent::MouseMove, QPointF(210, 210),
                     overlay->gestureView()->mapToGlobal(QPointF(210, 210)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(overlay->gestureView(), &move);
    EXPECT_TRUE(waitUntil([&] { return !overlay->hiddenControlView(); }));
    // The open button shows exactly while the play list is empty.
    EXPECT_TRUE(overlay->showOpenButton());
    controller->openFiles({LocalFile::make(QUrl::fromLocalFile(folder + "/x.mkv"))});
    EXPECT_FALSE(overlay->showOpenButton());
}

namespace {

// Drags a file over the screen's top-level window at pos and drops it there: Qt itself picks
// the widget under the pointer and the ancestor that takes drops, as for a real drop.
void dropOnWindow(QWidget* topLevel, const QPoint& pos, const QUrl& url) {
    QWindow* window = topLevel->windowHandle();
    ASSERT_NE(window, nullptr);
    QMimeData data;
    data.setUrls({url});
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDropEvent drop(QPointF(pos), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
}

}  // namespace

TEST_F(PlayerViewControllerTest, FilesDroppedAnywhereOnTheWindowAreOpened) {
    controller->resize(800, 600);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.get()));
    controller->uiView()->showControlView();
    const struct {
        const char* where;
        QPoint pos;
    } rows[] = {
        {"the picture, under the overlay", QPoint(400, 300)},
        {"the bottom bar", controller->uiView()->bottomViewFrame().center()},
        {"the top bar", controller->uiView()->topViewFrame().center()},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.where);
        const FileRef file =
            copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("drop%1.mp4").arg(++n));
        dropOnWindow(controller.get(), row.pos, file->url());
        EXPECT_TRUE(names(controller->playList()).contains(file->url().fileName()));
    }
}

TEST_F(PlayerViewControllerTest, AFileRemovedFromThePlayListCanBeOpenedAgain) {
    const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    serve({episode(a, 1001, {})});
    ASSERT_TRUE(playAndWait([&] { controller->openFiles({a}); }));
    controller->player()->remove(a);
    EXPECT_TRUE(controller->playList().empty());
    QUrl began;
    ASSERT_TRUE(playAndWait([&] { controller->openFiles({LocalFile::make(a->url())}); }, &began));
    EXPECT_EQ(began, a->url());
    EXPECT_EQ(names(controller->playList()), QStringList{"a.mp4"});
}

TEST_F(PlayerViewControllerTest, AResumePromptBelongsToTheItemItWasMadeFor) {
    const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    const FileRef b = copyMedia(QStringLiteral("red-blue.mkv"), folder, QStringLiteral("b.mkv"));
    serve({episode(a, 1001, {}), episode(b, 1002, {})});
    HistoryManager::shared().saveWatchTime(QStringLiteral("1001"), 0.4);
    HistoryManager::shared().saveWatchTime(QStringLiteral("1002"), 0.3);
    QSignalSpy prompts(controller.get(), &PlayerViewController::resumePromptShown);
    // a begins, and b is opened at once, before a's prompt is due.
    QSignalSpy began(controller.get(), &PlayerViewController::playbackBegan);
    QObject::connect(controller.get(), &PlayerViewController::playbackBegan, controller.get(),
                     [&](const QUrl& url) {
                         if (url == a->url()) {
                             QTimer::singleShot(0, controller.get(), [&] { controller->openFiles({b}); });
                         }
                     });
    controller->openFiles({a});
    ASSERT_TRUE(waitUntil([&] { return began.size() == 2; }));
    ASSERT_TRUE(prompts.wait(5000));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_DOUBLE_EQ(prompts.first().at(0).toDouble(), 0.3);
}

TEST_F(PlayerViewControllerTest, TheSavedSpeedHoldsWhenPlaybackStarts) {
    const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    serve({episode(a, 1001, {})});
    Preferences::shared().playerSpeed.set(1.5);
    ASSERT_TRUE(playAndWait([&] { controller->openFiles({a}); }));
    EXPECT_DOUBLE_EQ(controller->danmakuEngine()->rate(), 1.5);
    EXPECT_TRUE(waitUntil([&] { return std::abs(controller->player()->rate() - 1.5f) < 0.01f; }));
}

TEST_F(PlayerViewControllerTest, ReMatchingMidPlayReplacesTheDanmakuWithoutRestartingTheVideo) {
    const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    QJsonObject other = episode(a, 2002, {4.5, 6.5});
    other["fileHashes"] = QJsonArray{};
    serve({episode(a, 1001, {2.5}), other});
    QSignalSpy began(controller.get(), &PlayerViewController::playbackBegan);
    ASSERT_TRUE(playAndWait([&] { controller->openFiles({a}); }));
    MediaPlayer* player = controller->player();

    QSignalSpy replaced(controller.get(), &PlayerViewController::danmakuReplaced);
    controller->searchDanmakuForCurrentFile();
    ASSERT_TRUE(controller->matchWindowController());
    controller->selectEpisode(a, 2002);
    ASSERT_TRUE(replaced.wait(10000));
    EXPECT_EQ(replaced.first().at(0).toLongLong(), 2002);
    EXPECT_EQ(controller->danmakuDic().count(2), 0u);
    EXPECT_EQ(controller->danmakuDic().count(4), 1u);
    EXPECT_EQ(controller->playItemMap().value(a->url())->episodeId, 2002);
    EXPECT_EQ(began.size(), 1);  // the video was not restarted
    EXPECT_EQ(player->currentPlayItem()->url(), a->url());

    // Choosing no danmaku clears them, and the video still goes on.
    controller->playNow(a);
    ASSERT_TRUE(replaced.wait(10000));
    EXPECT_EQ(replaced.last().at(0).toLongLong(), 0);
    EXPECT_TRUE(controller->danmakuDic().empty());
    EXPECT_EQ(began.size(), 1);
}

TEST_F(PlayerViewControllerTest, AFileLibVlcCannotPlayIsReportedAndTheNextOnePlays) {
    QByteArray noise(256 * 1024, Qt::Uninitialized);
    std::mt19937 random(17);
    for (char& byte : noise) {
        byte = static_cast<char>(random());
    }
    const struct {
        const char* what;
        QByteArray bytes;
        const char* reason;  // in the error besides the file's name
        bool removed = false;
    } rows[] = {
        {"zero bytes", QByteArray(), "无法播放"},
        // libVLC may end these as if it had played them, without a track or a time.
        {"patterned bytes", QByteArray(64 * 1024, '\x5a') + QByteArray::number(0x1234567, 16).repeated(999),
         "无法播放"},
        {"random bytes", noise, "无法播放"},
        // Listed, then gone before its turn: it cannot even be read.
        {"a file removed", QByteArray("x"), "文件或文件夹不存在", true},
    };
    // Every error shown, also those a later message replaced before the check.
    QStringList errors;
    OmkLogHelper::setObserver([&errors](const OmkLogLine& line) {
        if (line.module == QStringLiteral("HUD")) {
            errors.append(line.message);
        }
    });
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString badPath = folder + QStringLiteral("/bad%1.mkv").arg(++n);
        writeFile(badPath, row.bytes);
        const FileRef bad = LocalFile::make(QUrl::fromLocalFile(badPath));
        const FileRef good =
            copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("good%1.mp4").arg(n));
        serve({episode(bad, 3000 + n, {}), episode(good, 4000 + n, {})});
        if (row.removed) {
            ASSERT_TRUE(QFile::remove(badPath));
        }
        QSignalSpy began(controller.get(), &PlayerViewController::playbackBegan);
        controller->openFiles({bad, good});
        ASSERT_TRUE(waitUntil([&] {
            return !began.isEmpty() && began.last().at(0).toUrl() == good->url();
        }, 20000));
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const QString& text) {
            return text.contains(bad->url().fileName()) && text.contains(QString::fromUtf8(row.reason));
        })) << errors.join(" | ").toStdString();
    }
    OmkLogHelper::setObserver({});
}

TEST_F(PlayerViewControllerTest, TheItemIsNamedByItsMatchedEpisodeOrItsFileName) {
    const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    const FileRef b = copyMedia(QStringLiteral("red-blue.mkv"), folder, QStringLiteral("b.mkv"));
    serve({episode(a, 1001, {})});
    QSignalSpy titles(controller.get(), &PlayerViewController::titleChanged);
    ASSERT_TRUE(playAndWait([&] { controller->openFiles({a}); }));
    EXPECT_EQ(titles.last().at(0).toString(), QStringLiteral("测试动画 第1001话"));
    EXPECT_TRUE(controller->uiView()->title().value_or(QString()).contains(QStringLiteral("测试动画 第1001话")));
    // Switching to an item that nothing matches names it by its file.
    controller->openFiles({b});
    EXPECT_EQ(titles.last().at(0).toString(), QStringLiteral("b.mkv"));
}
