// The picture comes first: the session plays a file at once and its danmaku join when the
// service answers; the next item of the play list is got ready while one plays. Real libVLC
// on generated clips, the fake service over loopback, holding its answers where a slow service
// matters.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <cmath>

#include "danmaku/render/DanmakuEngine.h"
#include "media/MediaPlayer.h"
#include "session/EpisodeLoader.h"
#include "session/NextItemPrefetcher.h"
#include "session/PlaybackSession.h"
#include "session/SessionFixture.h"
#include "storage/Preferences.h"
#include "support/CatalogueEpisodes.h"
#include "support/FakeService.h"
#include "support/MediaFixtures.h"
#include "support/TestProfile.h"

using namespace tovalu::test;

namespace {

class PictureFirstTest : public SessionFixture {
protected:
    int requestCount() { return static_cast<int>(service.requests().size()); }
};

TEST_F(PictureFirstTest, TheVideoPlaysWhileTheServiceIsSilentAndItsDanmakuJoinAtTheCurrentTime) {
    const FileRef clip = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("第1话.mp4"));
    serve({catalogueEpisode(clip, 1001, {0.5, 1.0, 6.0, 8.0, 9.0})});
    service.setHolding(true);
    QSignalSpy began(session.get(), &PlaybackSession::playbackBegan);
    QSignalSpy replaced(session.get(), &PlaybackSession::danmakuReplaced);
    session->openFiles({clip});

    // The match is asked and not answered, and the video plays all the same.
    ASSERT_TRUE(waitUntil([&] { return service.heldCount() == 1 && playing(); }));
    ASSERT_EQ(began.size(), 1);
    EXPECT_EQ(began.first().at(1).toLongLong(), 0);
    EXPECT_TRUE(session->danmakuDic().empty());
    EXPECT_FALSE(session->loader()->missingDanmaku().has_value());
    EXPECT_EQ(session->title(), QStringLiteral("第1话.mp4"));

    // Some seconds in, the service answers: the danmaku join from where the video is (the
    // renderer's clock, which follows it).
    ASSERT_TRUE(waitUntil([&] { return session->danmakuEngine()->time() >= 2.0; }, 10000));
    const double joinedAt = session->danmakuEngine()->time();
    service.setHolding(false);
    ASSERT_TRUE(waitUntil([&] { return !replaced.isEmpty(); }, 10000));
    EXPECT_EQ(replaced.first().first().toLongLong(), 1001);
    EXPECT_EQ(session->danmakuDic().size(), 5u);
    EXPECT_EQ(session->title(), QStringLiteral("测试动画 第1001话"));
    EXPECT_EQ(session->playItemMap().value(clip->url())->episodeId, 1001);
    EXPECT_EQ(began.size(), 1);  // the video went on
    // The first second handed over is the current one, not the first of the episode.
    ASSERT_TRUE(session->danmakuTime().has_value());
    EXPECT_GE(static_cast<double>(*session->danmakuTime()), std::floor(joinedAt));
}

TEST_F(PictureFirstTest, ALocalDanmakuFileBesideTheVideoPlaysFromTheFirstPicture) {
    const FileRef clip = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("Ep 01.mp4"));
    QFile local(folder + QStringLiteral("/Ep 01.xml"));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><i><d p=\"3,1,25,16777215\">本地一</d>"
        "<d p=\"4,1,25,16777215\">本地二</d></i>");
    local.close();
    serve({catalogueEpisode(clip, 1001, {7.5})});
    service.setHolding(true);
    QSignalSpy began(session.get(), &PlaybackSession::playbackBegan);
    QSignalSpy replaced(session.get(), &PlaybackSession::danmakuReplaced);
    QSignalSpy titles(session.get(), &PlaybackSession::titleChanged);
    session->openFiles({clip});
    ASSERT_TRUE(waitUntil([&] { return !began.isEmpty(); }));
    // Read before playback began, while the service holds its answers.
    EXPECT_EQ(session->danmakuDic().size(), 2u);
    EXPECT_TRUE(session->danmakuSourceText().contains(QStringLiteral("Ep 01.xml")));

    // The service's episode names the item; its comments join the local file's, which stay.
    service.setHolding(false);
    ASSERT_TRUE(waitUntil([&] { return session->playItemMap().value(clip->url())->episodeId == 1001; }));
    EXPECT_EQ(titles.last().first().toString(), QStringLiteral("测试动画 第1001话"));
    ASSERT_TRUE(waitUntil([&] { return session->danmakuDic().size() == 3u; }));
    EXPECT_EQ(session->danmakuDic().count(3), 1u);
    EXPECT_EQ(session->danmakuDic().count(7), 1u);
    EXPECT_TRUE(replaced.isEmpty());
}

TEST_F(PictureFirstTest, WaitingForTheDanmakuKeepsTheOldOrder) {
    Preferences::shared().danmakuWaitBeforePlay.set(true);
    const FileRef clip = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("第1话.mp4"));
    serve({catalogueEpisode(clip, 1001, {1.5, 2.25, 7.0})});
    service.setHolding(true);
    QSignalSpy began(session.get(), &PlaybackSession::playbackBegan);
    QSignalSpy replaced(session.get(), &PlaybackSession::danmakuReplaced);
    session->openFiles({clip});
    ASSERT_TRUE(waitUntil([&] { return service.heldCount() == 1; }));
    EXPECT_TRUE(began.isEmpty());
    EXPECT_NE(session->state(), PlayerStatus::playing);

    service.setHolding(false);
    ASSERT_TRUE(waitUntil([&] { return !began.isEmpty() && playing(); }));
    // Playback began with the danmaku in place, from the first second.
    EXPECT_EQ(began.first().at(1).toLongLong(), 1001);
    EXPECT_EQ(session->danmakuDic().size(), 3u);
    EXPECT_TRUE(replaced.isEmpty());
}

TEST_F(PictureFirstTest, TheNextItemIsReadyBeforeItStartsAndStartsWithoutAskingTheService) {
    const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    const FileRef b = copyMedia(QStringLiteral("red-blue.mkv"), folder, QStringLiteral("b.mkv"));
    serve({catalogueEpisode(a, 1001, {1.0}), catalogueEpisode(b, 1002, {0.5, 1.0, 2.0})});
    QSignalSpy ready(session->prefetcher(), &NextItemPrefetcher::ready);
    session->openFiles({a, b});
    ASSERT_TRUE(waitUntil([&] { return !ready.isEmpty(); }, 15000));
    EXPECT_EQ(ready.first().first().toUrl(), b->url());
    EXPECT_EQ(service.requestsFor(FakeService::commentPath(1002)).size(), 1);

    const int before = requestCount();
    QSignalSpy began(session.get(), &PlaybackSession::playbackBegan);
    session->playNext();
    ASSERT_TRUE(waitUntil([&] { return !began.isEmpty() && session->danmakuDic().size() == 3u; }));
    EXPECT_EQ(session->title(), QStringLiteral("测试动画 第1002话"));
    EXPECT_EQ(session->playItemMap().value(b->url())->episodeId, 1002);
    EXPECT_EQ(requestCount(), before);
}

TEST_F(PictureFirstTest, AChangeOfTheListOrTheModeDropsWhatIsBeingGotReady) {
    const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    const FileRef b = copyMedia(QStringLiteral("red-blue.mkv"), folder, QStringLiteral("b.mkv"));
    serve({catalogueEpisode(a, 1001, {1.0}), catalogueEpisode(b, 1002, {0.5})});
    struct Row {
        const char* name;
        // Makes b no longer the item that comes next, then makes it so again.
        std::function<void(PlaybackSession&)> change;
        std::function<void(PlaybackSession&)> restore;
    };
    const Row rows[] = {
        {"list", [&](PlaybackSession& s) { s.player()->remove(b); },
         [&](PlaybackSession& s) { s.player()->add(b); }},
        // The session follows the stored mode, whoever stores it.
        {"mode", [](PlaybackSession&) { Preferences::shared().setPlayerMode(PlayerMode::repeatCurrentItem); },
         [](PlaybackSession&) { Preferences::shared().setPlayerMode(PlayerMode::notRepeat); }},
    };
    for (const Row& row : rows) {
        Preferences::shared().setPlayerMode(PlayerMode::notRepeat);
        session = std::make_unique<PlaybackSession>(PlayerServices::shared());
        QSignalSpy ended(session->loader(), &EpisodeLoader::roadEnded);
        QSignalSpy ready(session->prefetcher(), &NextItemPrefetcher::ready);
        session->openFiles({a, b});
        // Once a's own road is over, b is got ready: its match is held unanswered.
        ASSERT_TRUE(waitUntil([&] { return !ended.isEmpty(); }, 15000)) << row.name;
        service.setHolding(true);
        service.clearRequests();
        ASSERT_TRUE(waitUntil([&] { return service.heldCount() == 1; })) << row.name;
        EXPECT_EQ(session->prefetcher()->target(), b->url()) << row.name;

        row.change(*session);
        EXPECT_TRUE(session->prefetcher()->target().isEmpty()) << row.name;
        service.setHolding(false);
        // b comes next again: what was on its way was dropped, so it is got ready anew.
        row.restore(*session);
        ASSERT_TRUE(waitUntil([&] { return !ready.isEmpty(); }, 15000)) << row.name;
        EXPECT_EQ(service.requestsFor(FakeService::matchPath()).size(), 2) << row.name;
        EXPECT_EQ(ready.size(), 1) << row.name;
    }
}

}  // namespace
