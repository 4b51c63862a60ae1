// The end of an item on real libVLC: what each play mode names next, and what the transport
// does once an item has played to its end with nothing after it.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cmath>
#include <functional>

#include "MediaTestSupport.h"
#include "media/MediaPlayer.h"
#include "media/VideoFrameSink.h"
#include "support/MediaFixtures.h"

using namespace tovalu::test;
using State = MediaPlayer::State;

namespace {

// A list of two clips; the one given plays from 90 % until libVLC reports its end.
class MediaPlayerRealEnd : public MediaPlayerFixture {
protected:
    // A new engine and delegate for the next row.
    void fresh() {
        player.reset();
        delegate = RecordingDelegate();
        SetUp();
    }

    void playToTheEnd(const FileRef& item) {
        reportsAtEnd = 0;
        QObject::connect(player.get(), &MediaPlayer::statusChanged, [this] {
            if (player->isAtEnd()) ++reportsAtEnd;
        });
        player->add(first);
        player->add(last);
        player->play(item);
        ASSERT_TRUE(waitUntil([&] { return player->isPlaying() && player->time() > 0; }));
        player->setPosition(0.9f);
        ASSERT_TRUE(waitUntil([&] { return player->isAtEnd() || !delegate.playItems.empty(); }, 15000));
    }

    // At the end, after libVLC's own stop that follows its end (a status report at the end).
    void settleAtTheEnd() {
        ASSERT_TRUE(player->isAtEnd());
        ASSERT_TRUE(waitUntil([&] { return reportsAtEnd > 0; }, 5000));
    }

    int reportsAtEnd = 0;
    const FileRef first = mediaFile(QStringLiteral("red-blue.mkv"));
    const FileRef last = mediaFile(QStringLiteral("ten-seconds.mp4"));
};

TEST_F(MediaPlayerRealEnd, ThePlayModeNamesWhatFollowsOrTheItemStaysAtItsEnd) {
    struct Row {
        const char* title;
        PlayMode mode;
        bool playLast;         // the list's last item, else its first
        const char* expected;  // the item named next; nullptr: none, the item stays at its end
    };
    const Row rows[] = {
        {"once", PlayMode::playOnce, false, nullptr},
        {"next, with one after it", PlayMode::autoPlayNext, false, "ten-seconds.mp4"},
        {"next, the last item", PlayMode::autoPlayNext, true, nullptr},
        {"repeat the item", PlayMode::repeatCurrentItem, true, "ten-seconds.mp4"},
        {"repeat the list, from its last item", PlayMode::repeatList, true, "red-blue.mkv"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        fresh();
        player->setPlayMode(row.mode);
        playToTheEnd(row.playLast ? last : first);
        if (row.expected) {
            ASSERT_EQ(delegate.playItems.size(), 1u);
            EXPECT_EQ(delegate.playItems.front()->url(), mediaFile(QLatin1String(row.expected))->url());
            // Starting it is the delegate's business; the engine does not hold the end meanwhile.
            EXPECT_FALSE(player->isAtEnd());
            continue;
        }
        settleAtTheEnd();
        EXPECT_TRUE(delegate.playItems.empty());
        // Paused on the last picture, the slider and the time at the end.
        EXPECT_TRUE(delegate.lastStatusIs(PlayerStatus::paused));
        EXPECT_FALSE(player->isPlaying());
        EXPECT_EQ(player->position(), 1.0f);
        EXPECT_NEAR(double(player->time()), player->length() * 1000.0, 1.0);
        EXPECT_FALSE(player->frameSink()->grabFrame().isNull());
    }
}

TEST_F(MediaPlayerRealEnd, AfterTheEndTheTransportWorksAgain) {
    struct Row {
        const char* title;
        std::function<void(MediaPlayer&)> act;
        // Waited for, bounded; then checked.
        std::function<bool(MediaPlayer&, const RecordingDelegate&, quint64 framesBefore)> reached;
    };
    const auto near = [](double value, double target) { return std::abs(value - target) < 0.05; };
    const Row rows[] = {
        {"play starts the item again from its beginning", [](MediaPlayer& p) { p.play(); },
         [](MediaPlayer& p, const RecordingDelegate& d, quint64) {
             return p.isPlaying() && d.lastStatusIs(PlayerStatus::playing) && p.time() > 0 &&
                    p.position() < 0.5f;
         }},
        {"a seek back shows the picture there, paused", [](MediaPlayer& p) { p.setPosition(0.5f); },
         [&](MediaPlayer& p, const RecordingDelegate& d, quint64 framesBefore) {
             return p.state() == State::paused && !p.isPlaying() && d.lastStatusIs(PlayerStatus::paused) &&
                    near(p.position(), 0.5) && std::abs(double(p.time()) - 5000.0) < 500.0 &&
                    p.frameSink()->framesDisplayed() > framesBefore;
         }},
        {"a seek back, then play, plays on from there",
         [](MediaPlayer& p) {
             p.setPosition(0.5f);
             p.play();
         },
         [](MediaPlayer& p, const RecordingDelegate& d, quint64) {
             return p.isPlaying() && d.lastStatusIs(PlayerStatus::playing) && p.position() >= 0.45f &&
                    p.position() < 0.9f;
         }},
        {"a second seek on the way to the first shows the picture at the second",
         [](MediaPlayer& p) {
             p.setPosition(0.3f);
             p.setPosition(0.6f);
         },
         [&](MediaPlayer& p, const RecordingDelegate& d, quint64) {
             return p.state() == State::paused && !p.isPlaying() && d.lastStatusIs(PlayerStatus::paused) &&
                    std::abs(double(p.time()) - 6000.0) < 500.0;
         }},
        {"play once the seek back came to rest plays on from there (Space after a Left)",
         [](MediaPlayer& p) {
             p.setPosition(0.5f);
             waitUntil([&] { return p.state() == State::paused; }, 10000);
             p.play();
         },
         [](MediaPlayer& p, const RecordingDelegate& d, quint64) {
             return p.isPlaying() && d.lastStatusIs(PlayerStatus::playing) && p.time() > 5200;
         }},
        {"pause keeps the end", [](MediaPlayer& p) { p.pause(); },
         [](MediaPlayer& p, const RecordingDelegate&, quint64) {
             return p.isAtEnd() && p.position() == 1.0f && !p.isPlaying();
         }},
        {"another item plays", [this](MediaPlayer& p) { p.play(first); },
         [this](MediaPlayer& p, const RecordingDelegate&, quint64) {
             return p.isPlaying() && p.time() > 0 && p.currentPlayItem() == first && !p.isAtEnd();
         }},
        {"stop stops", [](MediaPlayer& p) { p.stop(); },
         [](MediaPlayer& p, const RecordingDelegate& d, quint64) {
             return !p.isAtEnd() && d.lastStatusIs(PlayerStatus::stopped);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        fresh();
        player->setPlayMode(PlayMode::playOnce);
        playToTheEnd(last);
        settleAtTheEnd();
        const quint64 framesBefore = player->frameSink()->framesDisplayed();
        row.act(*player);
        EXPECT_TRUE(waitUntil([&] { return row.reached(*player, delegate, framesBefore); }, 10000))
            << "state " << int(player->state()) << ", playing " << player->isPlaying() << ", position "
            << player->position() << ", time " << player->time() << ", frames "
            << player->frameSink()->framesDisplayed() - framesBefore;
        // Nothing was named to play next on the way.
        EXPECT_TRUE(delegate.playItems.empty());
    }
}

}  // namespace
