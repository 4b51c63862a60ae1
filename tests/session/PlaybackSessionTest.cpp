// A file's whole road through the playback session, with no widget anywhere: real libVLC on
// generated clips, the fake service over loopback, the history in a temporary profile.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <cmath>
#include <functional>

#include "danmaku/render/DanmakuEngine.h"
#include "files/FileHasher.h"
#include "files/LocalFile.h"
#include "media/MediaPlayer.h"
#include "network/NetworkError.h"
#include "network/NetworkManager.h"
#include "session/PlaybackSession.h"
#include "session/SessionFixture.h"
#include "storage/HistoryManager.h"
#include "storage/Preferences.h"
#include "support/CatalogueEpisodes.h"
#include "support/FakeService.h"
#include "support/MediaFixtures.h"
#include "support/TestProfile.h"

using namespace tovalu::test;

namespace {

class PlaybackSessionTest : public SessionFixture {
protected:
    // An episode the file's hash matches exactly (or, matchedByName, only its name), with a
    // comment at each time.
    QJsonObject episode(const FileRef& file, qint64 episodeId, const QList<double>& times,
                        bool matchedByName = false) {
        return tovalu::test::catalogueEpisode(file, episodeId, times, matchedByName);
    }
};

TEST_F(PlaybackSessionTest, AClipIsMatchedPlaysWithItsDanmakuAndFollowsEveryCommand) {
    const FileRef clip = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("第1话.mp4"));
    serve({episode(clip, 1001, {1.5, 2.25, 7.0})});
    QSignalSpy items(session.get(), &PlaybackSession::itemChanged);
    QSignalSpy titles(session.get(), &PlaybackSession::titleChanged);
    QSignalSpy began(session.get(), &PlaybackSession::playbackBegan);
    QSignalSpy counted(session.get(), &PlaybackSession::danmakuCounted);
    QSignalSpy states(session.get(), &PlaybackSession::stateChanged);
    QSignalSpy lengths(session.get(), &PlaybackSession::lengthChanged);

    // Named like a drop: the folder opener finds the video on a worker.
    session->openUrls({clip->url()});
    // The picture may come before the danmaku: they join when the service answers.
    ASSERT_TRUE(waitUntil([&] { return !began.isEmpty() && session->danmakuDic().size() == 3u; }));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(session->item()->url(), clip->url());
    EXPECT_EQ(began.first().at(0).toUrl(), clip->url());
    EXPECT_EQ(session->title(), QStringLiteral("测试动画 第1001话"));
    EXPECT_EQ(titles.last().first().toString(), session->title());
    EXPECT_EQ(session->danmakuDic().size(), 3u);
    EXPECT_EQ(session->playItemMap().value(clip->url())->episodeId, 1001);
    ASSERT_TRUE(waitUntil([&] { return !counted.isEmpty(); }));
    EXPECT_TRUE(session->danmakuSourceText().contains(QStringLiteral("3")));

    ASSERT_TRUE(waitUntil([&] { return playing() && !lengths.isEmpty(); }));
    EXPECT_EQ(states.last().first().value<PlayerStatus>(), PlayerStatus::playing);
    EXPECT_NEAR(session->length(), 10.0, 0.5);
    // The renderer's clock runs with the video and is handed the danmaku of its seconds.
    ASSERT_TRUE(waitUntil([&] { return session->danmakuTime().has_value(); }));

    session->pause();
    ASSERT_TRUE(waitUntil([&] { return session->state() == PlayerStatus::paused; }));
    EXPECT_FALSE(session->danmakuEngine()->isStarted());

    QSignalSpy jumped(session.get(), &PlaybackSession::positionJumped);
    session->seek(0.5);
    ASSERT_EQ(jumped.size(), 1);
    EXPECT_NEAR(jumped.first().first().toDouble(), session->length() * 0.5, 1e-6);
    ASSERT_TRUE(waitUntil([&] { return std::abs(session->progress() - 0.5) < 0.05; }));
    EXPECT_NEAR(session->danmakuEngine()->time(), session->length() * 0.5, 0.5);

    QSignalSpy volumes(session.get(), &PlaybackSession::volumeChanged);
    session->setVolume(50);
    session->setVolume(130);  // kept within 0…100, stored for the next run
    session->setVolume(100);  // no change, no signal
    session->changeVolume(-20);
    EXPECT_EQ(volumes.size(), 3);
    EXPECT_EQ(volumes.at(1).first().toInt(), 100);
    EXPECT_EQ(session->volume(), 80);
    EXPECT_EQ(Preferences::shared().playerVolume.get(), 80);

    QSignalSpy rates(session.get(), &PlaybackSession::rateChanged);
    session->setRate(1.5);
    ASSERT_EQ(rates.size(), 1);
    EXPECT_DOUBLE_EQ(session->rate(), 1.5);
    EXPECT_DOUBLE_EQ(session->danmakuEngine()->rate(), 1.5);
    EXPECT_NEAR(session->player()->rate(), 1.5f, 0.01f);

    QSignalSpy shown(session.get(), &PlaybackSession::danmakuVisibleChanged);
    session->setDanmakuVisible(false);
    session->setDanmakuVisible(false);
    EXPECT_EQ(shown.size(), 1);
    EXPECT_FALSE(session->isDanmakuVisible());

    session->togglePlay();
    ASSERT_TRUE(waitUntil([&] { return session->state() == PlayerStatus::playing; }));
}

// A value stored by anyone (a settings panel, the menu, tovalu-prefs while the player runs)
// reaches what plays, with no panel telling the session.
TEST_F(PlaybackSessionTest, WhatIsStoredAppliesWhoeverStoresIt) {
    Preferences& prefs = Preferences::shared();
    Comment blocked;
    blocked.message = QStringLiteral("剧透");
    Comment top;
    top.mode = Comment::Mode::top;
    top.message = QStringLiteral("顶");
    const struct Row {
        const char* what;
        std::function<void()> store;
        std::function<bool()> applied;
    } rows[] = {
        // The speed goes to the video and the danmaku clock alike.
        {"speed", [&] { prefs.playerSpeed.set(1.25); },
         [&] {
             return session->danmakuEngine()->rate() == 1.25 &&
                    std::abs(session->player()->rate() - 1.25f) < 0.01f;
         }},
        {"play mode", [&] { prefs.setPlayerMode(PlayerMode::repeatAllItem); },
         [&] { return session->player()->playMode() == PlayMode::repeatList; }},
        {"danmaku hidden", [&] { prefs.isShowDanmaku.set(false); },
         [&] { return !session->isDanmakuVisible(); }},
        {"offset", [&] { prefs.danmakuOffsetTime.set(4); },
         [&] { return session->danmakuEngine()->offsetTime() == 4.0; }},
        // The block list and the kinds shown are read on a worker and apply when read.
        {"block list", [&] { prefs.setDanmakuBlockList({QStringLiteral("剧透")}); },
         [&] { return session->danmakuFilter() && session->danmakuFilter()->blocks(blocked); }},
        {"kinds shown", [&] { prefs.danmakuShowTop.set(false); },
         [&] { return session->danmakuFilter() && session->danmakuFilter()->blocks(top); }},
    };
    for (const Row& row : rows) {
        row.store();
        EXPECT_TRUE(waitUntil(row.applied)) << row.what;
    }
}

TEST_F(PlaybackSessionTest, WhereTheUserLeftAnEpisodeIsKeptAndOfferedBack) {
    const FileRef clip = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    const FileRef other = copyMedia(QStringLiteral("red-blue.mkv"), folder, QStringLiteral("b.mkv"));
    serve({episode(clip, 1001, {}), episode(other, 1002, {})});
    QSignalSpy began(session.get(), &PlaybackSession::playbackBegan);
    QSignalSpy offers(session.get(), &PlaybackSession::resumeOffered);
    session->openFiles({clip});
    ASSERT_TRUE(waitUntil([&] {
        return !began.isEmpty() && playing() && session->playItemMap().value(clip->url())->episodeId == 1001;
    }));
    session->pause();
    session->seek(0.6);
    ASSERT_TRUE(waitUntil([&] { return std::abs(session->progress() - 0.6) < 0.05; }));
    session->stop();
    EXPECT_NEAR(HistoryManager::shared().storeObject().value(QStringLiteral("1001")), 0.6, 0.05);
    EXPECT_TRUE(offers.isEmpty());

    // Played again: the position is offered, and taking it goes there.
    session->playFile(clip);
    ASSERT_TRUE(offers.wait(5000));
    const double offered = offers.first().at(0).toDouble();
    const quint64 generation = offers.first().at(1).toULongLong();
    EXPECT_NEAR(offered, 0.6, 0.05);
    ASSERT_TRUE(waitUntil([&] { return playing(); }));
    session->resume(offered, generation);
    ASSERT_TRUE(waitUntil([&] { return std::abs(session->progress() - offered) < 0.05; }));

    // An offer for an item left since is not taken.
    session->openFiles({other});
    EXPECT_FALSE(session->isCurrent(generation));
    ASSERT_TRUE(waitUntil([&] { return began.size() == 3 && playing(); }));
    session->pause();
    session->seek(0.1);
    ASSERT_TRUE(waitUntil([&] { return session->progress() < 0.2; }));
    QSignalSpy jumped(session.get(), &PlaybackSession::positionJumped);
    session->resume(offered, generation);
    EXPECT_TRUE(jumped.isEmpty());
}

TEST_F(PlaybackSessionTest, TheEndOfAnItemGoesOnAsThePlayModeSays) {
    const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    const FileRef b = copyMedia(QStringLiteral("red-blue.mkv"), folder, QStringLiteral("b.mkv"));
    serve({episode(a, 1001, {}), episode(b, 1002, {})});
    struct Row {
        PlayerMode mode;
        // The item that begins after a ends; empty: none, a stays at its end.
        QUrl next;
    };
    const Row rows[] = {
        {PlayerMode::notRepeat, b->url()},          // the list goes on
        {PlayerMode::repeatCurrentItem, a->url()},  // the same item again
    };
    for (const Row& row : rows) {
        Preferences::shared().setPlayerMode(row.mode);
        session = std::make_unique<PlaybackSession>(PlayerServices::shared());
        QSignalSpy began(session.get(), &PlaybackSession::playbackBegan);
        session->openFiles({a, b});
        ASSERT_TRUE(waitUntil([&] { return began.size() == 1 && playing(); }));
        ASSERT_EQ(began.first().first().toUrl(), a->url());
        // Near the end, and on to it as the video plays.
        session->seek(0.9);
        ASSERT_TRUE(waitUntil([&] { return began.size() == 2; }, 15000)) << rawValue(row.mode);
        EXPECT_EQ(began.at(1).first().toUrl(), row.next) << rawValue(row.mode);
        EXPECT_EQ(session->item()->url(), row.next);
    }
}

TEST_F(PlaybackSessionTest, AnUncertainMatchIsAskedOverThePlayingVideoAndTheChoiceJoinsIt) {
    const FileRef clip = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("第2话.mp4"));
    serve({catalogueEpisode(clip, 2002, {3.0, 4.0}, true), catalogueEpisode(clip, 2003, {5.0}, true)});
    QSignalSpy asked(session.get(), &PlaybackSession::matchNeeded);
    QSignalSpy began(session.get(), &PlaybackSession::playbackBegan);
    QSignalSpy replaced(session.get(), &PlaybackSession::danmakuReplaced);
    session->openFiles({clip});
    ASSERT_TRUE(waitUntil([&] { return !asked.isEmpty() && playing(); }));
    EXPECT_FALSE(asked.first().at(1).toBool());
    EXPECT_EQ(began.first().at(1).toLongLong(), 0);

    // The user may pause while choosing.
    session->pause();
    ASSERT_TRUE(waitUntil([&] { return session->state() == PlayerStatus::paused; }));
    // A choice for a file that is no longer the item is refused.
    EXPECT_FALSE(session->selectEpisode(mediaFile(QStringLiteral("red-blue.mkv")), 2002));
    EXPECT_TRUE(session->selectEpisode(clip, 2002));
    ASSERT_TRUE(waitUntil([&] { return !replaced.isEmpty(); }));
    EXPECT_EQ(replaced.first().first().toLongLong(), 2002);
    EXPECT_EQ(session->danmakuDic().size(), 2u);
    EXPECT_EQ(began.size(), 1);
    EXPECT_EQ(session->state(), PlayerStatus::paused);
}

TEST_F(PlaybackSessionTest, WhatCannotBePlayedIsSaidAndTheListGoesOn) {
    const FileRef gone = LocalFile::make(QUrl::fromLocalFile(folder + QStringLiteral("/gone.mp4")));
    const FileRef garbage = copyMedia(QStringLiteral("not-media.mkv"), folder, QStringLiteral("garbage.mkv"));
    const FileRef good = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("good.mp4"));
    struct Row {
        FileRef bad;
        // What the error says.
        QString says;
    };
    const Row rows[] = {
        {gone, QString()},                         // no file to read: the loader's file error
        {garbage, QStringLiteral("garbage.mkv")},  // read and matched, but libVLC cannot play it
    };
    serve({episode(garbage, 1001, {}), episode(good, 1002, {})});
    for (const Row& row : rows) {
        session = std::make_unique<PlaybackSession>(PlayerServices::shared());
        QSignalSpy failed(session.get(), &PlaybackSession::failed);
        QSignalSpy began(session.get(), &PlaybackSession::playbackBegan);
        session->openFiles({row.bad, good});
        ASSERT_TRUE(
            waitUntil([&] { return !began.isEmpty() && began.last().first().toUrl() == good->url(); }, 15000))
            << row.bad->url().fileName().toStdString();
        ASSERT_FALSE(failed.isEmpty());
        const Error error = failed.first().first().value<Error>();
        EXPECT_FALSE(error.description().isEmpty());
        if (!row.says.isEmpty()) {
            EXPECT_TRUE(error.description().contains(row.says)) << error.description().toStdString();
        } else {
            EXPECT_EQ(error.domain(), NetworkError::fileDomain);
        }
    }
}

TEST_F(PlaybackSessionTest, WithoutTheServiceTheVideoPlaysAndSaysWhatIsMissing) {
    const FileRef clip = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    service.script(FakeService::matchPath(), FakeService::faultAnswer(FakeService::Fault::http500Html));
    QSignalSpy failed(session.get(), &PlaybackSession::failed);
    QSignalSpy began(session.get(), &PlaybackSession::playbackBegan);
    session->openFiles({clip});
    ASSERT_TRUE(waitUntil([&] { return !began.isEmpty() && playing(); }));
    EXPECT_EQ(began.first().at(1).toLongLong(), 0);
    EXPECT_TRUE(session->danmakuDic().empty());
    // The error comes after the picture.
    ASSERT_TRUE(waitUntil([&] { return !failed.isEmpty(); }));
    ASSERT_TRUE(session->loader()->missingDanmaku().has_value());

    // Asked again once the service is back: the danmaku come without restarting the video.
    service.clearScripts();
    serve({episode(clip, 1001, {2.0})});
    QSignalSpy replaced(session.get(), &PlaybackSession::danmakuReplaced);
    session->retryDanmaku();
    ASSERT_TRUE(replaced.wait(10000));
    EXPECT_EQ(replaced.first().first().toLongLong(), 1001);
    EXPECT_EQ(session->danmakuDic().size(), 1u);
    EXPECT_EQ(began.size(), 1);
}

}  // namespace
