/*
 * Checks MediaPlayer in two ways: against real libVLC with short clips, where waitUntil bounds
 * each wait for a state or report, and through ScriptedPlayer, where the test calls the event
 * handlers itself and sets the position by hand. What the engine decides is read back from a
 * RecordingDelegate, from signal spies and from its getters. Fixture tests share the fixture's
 * player and delegate, while the plain tests build their own. Where a plain test has a
 * RecordingDelegate, it is declared before the player, so the player is destroyed first and cannot
 * outlive what it reports to.
 */
#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QSignalSpy>
#include <algorithm>
#include <functional>
#include <memory>

#include "MediaTestSupport.h"
#include "media/ExternalSubtitle.h"
#include "media/MediaPlayer.h"
#include "media/MediaPlayerDelegate.h"
#include "media/VideoFrameSink.h"
#include "support/MediaFixtures.h"
#include "support/OmkLog.h"
#include "support/TestProfile.h"

using namespace tovalu::test;
using State = MediaPlayer::State;

namespace {

class MediaPlayerTest : public MediaPlayerFixture {};

// A player whose events and position the test gives itself. libVLC's own events are never
// delivered while a test runs no event loop.
class ScriptedPlayer final : public MediaPlayer {
public:
    using MediaPlayer::handleStateEvent;
    using MediaPlayer::handleTimeChanged;
    // The engine's own end check reads this override, so a playing event at 0.999 ends the item in
    // the tests below without a picture being decoded.
    float position() const override { return scriptedPosition; }
    // Zero counts as "no position reached": the row "nothing at all" below depends on this start
    // value to be taken for a failure.
    float scriptedPosition = 0.0f;
};

// The file need not exist. The list and end tests name paths that they never write, since only the
// URL matters to them.
FileRef fileAt(const QString& path) {
    return LocalFile::make(QUrl::fromLocalFile(path));
}

TEST_F(MediaPlayerTest, PlayingReportsStatusAndTimeThenPausesAndStops) {
    // Attached before play, so it misses no report and its count can be compared with the
    // delegate's.
    QSignalSpy timeSpy(player.get(), &MediaPlayer::timeChanged);
    player->play(mediaFile(QStringLiteral("ten-seconds.mp4")));

    // Both parts are needed: the status can turn to playing before the first time report, and the
    // checks below need a report to have come.
    ASSERT_TRUE(
        waitUntil([&] { return delegate.lastStatusIs(PlayerStatus::playing) && player->time() > 0; }));
    EXPECT_GT(delegate.timeReports, 0);
    EXPECT_EQ(timeSpy.count(), delegate.timeReports);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(player->length(), 10.0, 0.1);
    EXPECT_GT(player->position(), 0.0f);

    player->pause();
    ASSERT_TRUE(waitUntil([&] { return player->state() == State::paused; }));
    // Not waited for: the delegate must already have been told when state() reads paused.
    EXPECT_TRUE(delegate.lastStatusIs(PlayerStatus::paused));

    player->play();
    ASSERT_TRUE(waitUntil([&] { return player->state() == State::playing; }));
    EXPECT_TRUE(delegate.lastStatusIs(PlayerStatus::playing));

    player->stop();
    ASSERT_TRUE(waitUntil([&] { return delegate.lastStatusIs(PlayerStatus::stopped); }));
    EXPECT_FALSE(player->isPlaying());
}

// The video output has only as many pictures as libVLC counts on plus those the screen holds:
// the decoder's own when it writes into them, or a few that libVLC converts into. Either way a
// stream must play through while a screen holds pictures as the real one does: one that keeps
// the most reference pictures H.264 allows, at any decoder thread count, and one converted.
TEST_F(MediaPlayerTest, StreamsPlayThroughTheVideoOutputsFewPicturesWhileAScreenHoldsSome) {
    const struct {
        const char* clip;
        int threads;
    } rows[] = {{"many-references.mkv", 0}, {"many-references.mkv", 2}, {"many-references.mkv", 16},
                {"moving-422.mkv", 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.clip) + " at " + std::to_string(row.threads) + " threads");
        const int threads = row.threads;
        // Each row gets an engine and a video output of its own, so the delegate has to be set
        // again. With playOnce the item stays at its end, which is what isAtEnd() waits for below.
        player = std::make_unique<MediaPlayer>();
        player->setDelegate(&delegate);
        player->setPlayMode(PlayMode::playOnce);
        player->setDecoderThreads(threads);
        // Stands in for the screen: it keeps a picture until the next one replaces it. The new
        // picture is taken before the old one is let go, so for a moment two are missing from the
        // output's few.
        VideoPicture onScreen;
        // With the player as context, the lambda runs on the player's thread even if the signal is
        // raised on another, and the connection ends with the player.
        QObject::connect(player->frameSink().get(), &VideoFrameSink::frameReady, player.get(),
                         [&] { onScreen = player->frameSink()->takeNewestPicture(); });
        player->play(mediaFile(QString::fromLatin1(row.clip)));
        // A stream that runs out of pictures shows up as this wait timing out. It is an EXPECT, so
        // the clean-up below and the remaining rows still run.
        EXPECT_TRUE(waitUntil([&] { return player->isAtEnd(); }, 15000))
            << "stalled after " << player->frameSink()->framesDisplayed() << " pictures";
        // 75 pictures, all different: a few late ones may be dropped, none may be waited for.
        EXPECT_GE(player->frameSink()->framesTaken(), 60u);
        // The picture goes back before the output it came from is destroyed. The player must then
        // go within this pass as well, because its connection holds onScreen by reference and
        // onScreen ends here.
        onScreen = VideoPicture();
        player.reset();
    }
}

TEST_F(MediaPlayerTest, WithoutMediaThereIsNoLengthNoTimeAndNoVolume) {
    EXPECT_EQ(player->length(), 0.0);
    // Negative means "no position", which keeps it apart from 0, the start of an item.
    EXPECT_LT(player->position(), 0.0f);
    EXPECT_EQ(player->volume(), 0);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->currentPlayItem(), nullptr);
    // The end tests that set no mode lean on this default: with two files listed, the end of the
    // first names one item to play.
    EXPECT_EQ(player->playMode(), PlayMode::autoPlayNext);
    EXPECT_EQ(player->fontSize(), 20);
    EXPECT_EQ(player->audioTrackCount(), 0);
    EXPECT_FALSE(player->audioChannel(0).has_value());
    EXPECT_EQ(player->currentSubtitle(), nullptr);
}

TEST(MediaPlayerStatus, LibVlcStatesMapOntoThreeStatuses) {
    struct Row {
        State state;
        PlayerStatus withoutTime;
        PlayerStatus withTime;
    };
    // Only buffering differs between the two columns. libVLC reports it before playback gets going
    // as well as during it, and moving time tells the two apart.
    const Row rows[] = {
        {State::stopped, PlayerStatus::stopped, PlayerStatus::stopped},
        {State::opening, PlayerStatus::paused, PlayerStatus::paused},
        {State::buffering, PlayerStatus::paused, PlayerStatus::playing},
        {State::ended, PlayerStatus::paused, PlayerStatus::paused},
        {State::error, PlayerStatus::paused, PlayerStatus::paused},
        {State::playing, PlayerStatus::playing, PlayerStatus::playing},
        {State::paused, PlayerStatus::paused, PlayerStatus::paused},
        {State::esAdded, PlayerStatus::playing, PlayerStatus::playing},
        {State::nothingSpecial, PlayerStatus::paused, PlayerStatus::paused},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.state));
        EXPECT_EQ(MediaPlayer::statusFor(row.state, false), row.withoutTime);
        EXPECT_EQ(MediaPlayer::statusFor(row.state, true), row.withTime);
    }
}

TEST(MediaPlayerStatus, BufferingCountsAsPlayingWhileTimeMovesAndAsPausedASecondAfter) {
    useTestInstance();
    RecordingDelegate delegate;
    ScriptedPlayer player;
    player.setDelegate(&delegate);
    QSignalSpy statusSpy(&player, &MediaPlayer::statusChanged);

    // No time has been reported yet, so buffering reads as paused.
    player.handleStateEvent(State::buffering);
    EXPECT_TRUE(delegate.lastStatusIs(PlayerStatus::paused));

    // The first time report evaluates the status again from the last state: still buffering, but
    // now with time moving, which makes it playing without a new state event.
    player.handleTimeChanged();
    EXPECT_TRUE(player.timeIsUpdate());
    EXPECT_TRUE(delegate.lastStatusIs(PlayerStatus::playing));
    EXPECT_EQ(delegate.timeReports, 1);

    // More time reports while time moves tell the time, not the status again.
    const size_t evaluations = delegate.statuses.size();
    player.handleTimeChanged();
    EXPECT_EQ(delegate.statuses.size(), evaluations);
    EXPECT_EQ(delegate.timeReports, 2);

    player.handleStateEvent(State::buffering);
    EXPECT_TRUE(delegate.lastStatusIs(PlayerStatus::playing));

    // No time report for a second: the stall timer makes it paused.
    statusSpy.clear();
    // The wait runs the event loop, which the stall timer needs to fire; 3000 ms leaves room
    // around its one second. The spy was cleared just before, so its first entry is the stall's.
    ASSERT_TRUE(statusSpy.wait(3000));
    EXPECT_FALSE(player.timeIsUpdate());
    EXPECT_EQ(statusSpy.first().first().value<PlayerStatus>(), PlayerStatus::paused);
    EXPECT_TRUE(delegate.lastStatusIs(PlayerStatus::paused));
}

TEST(MediaPlayerPlayList, AddKeepsOneEntryPerUrlAndOnlyANewEntryNotifies) {
    useTestInstance();
    RecordingDelegate delegate;
    MediaPlayer player;
    player.setDelegate(&delegate);
    QSignalSpy listSpy(&player, &MediaPlayer::playListChanged);
    const QString dir = TestProfile::makeDir(QStringLiteral("list"));

    const FileRef a = fileAt(dir + QStringLiteral("/a.mkv"));
    player.add(a);
    player.add(fileAt(dir + QStringLiteral("/a.mkv")));  // another record, the same URL
    EXPECT_EQ(player.playList().size(), 1u);
    EXPECT_EQ(delegate.listChanges, 1);
    EXPECT_EQ(listSpy.count(), 1);

    // Playing a listed file does not list it twice.
    const FileRef sameAsA = fileAt(dir + QStringLiteral("/a.mkv"));
    // The record handed to play becomes the current item, while the list keeps the one entry it
    // had for that URL.
    player.play(sameAsA);
    EXPECT_EQ(player.playList().size(), 1u);
    EXPECT_EQ(delegate.listChanges, 1);
    EXPECT_EQ(player.currentPlayItem(), sameAsA);

    const FileRef b = fileAt(dir + QStringLiteral("/b.mkv"));
    player.add(b);
    EXPECT_EQ(delegate.listChanges, 2);

    // Removing goes by URL and leaves the current item alone.
    player.remove(fileAt(dir + QStringLiteral("/a.mkv")));
    ASSERT_EQ(player.playList().size(), 1u);
    EXPECT_EQ(player.playList().front(), b);
    EXPECT_EQ(delegate.listChanges, 3);
    EXPECT_EQ(player.currentPlayItem(), sameAsA);
}

TEST(MediaPlayerEnd, EndedCountsAsTheEndWhereverThePositionStopped) {
    useTestInstance();
    RecordingDelegate delegate;
    ScriptedPlayer player;
    player.setDelegate(&delegate);
    const QString dir = TestProfile::makeDir(QStringLiteral("ended"));
    player.add(fileAt(dir + QStringLiteral("/a.mkv")));
    player.add(fileAt(dir + QStringLiteral("/b.mkv")));
    player.play(fileAt(dir + QStringLiteral("/a.mkv")));

    // Just short of the end mark: a playing event here must not end the item.
    player.scriptedPosition = 0.9899f;
    player.handleStateEvent(State::playing);
    EXPECT_TRUE(delegate.playItems.empty());

    player.scriptedPosition = 0.98f;  // where libVLC leaves a ten-second clip
    // 0.98 is below the 0.9899 that did not end the item above, so only the ended state itself can
    // have caused this end.
    player.handleStateEvent(State::ended);
    EXPECT_EQ(delegate.playItems.size(), 1u);
}

TEST(MediaPlayerEnd, AnEndWithNothingPlayedIsAFailure) {
    useTestInstance();
    const struct {
        const char* what;
        // Runs between the playing and the ended event and gives at most one sign that something
        // was played. One sign is enough to make the end a real one.
        std::function<void(ScriptedPlayer&)> before;
        bool failed;
    } rows[] = {
        // Random bytes: libVLC opens, "plays" and ends without a track or a time.
        {"nothing at all", [](ScriptedPlayer&) {}, true},
        {"a track", [](ScriptedPlayer& p) { p.handleStateEvent(State::esAdded); }, false},
        {"a time", [](ScriptedPlayer& p) { p.handleTimeChanged(); }, false},
        {"a position", [](ScriptedPlayer& p) { p.scriptedPosition = 0.5f; }, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        RecordingDelegate delegate;
        ScriptedPlayer player;
        player.setDelegate(&delegate);
        const QString dir = TestProfile::makeDir(QStringLiteral("nothing-played"));
        player.add(fileAt(dir + QStringLiteral("/a.mkv")));
        // A second file, so that a real end has something to name next; without it, an empty
        // playItems would not tell failure from success.
        player.add(fileAt(dir + QStringLiteral("/b.mkv")));
        QSignalSpy failed(&player, &MediaPlayer::playbackFailed);
        player.play(fileAt(dir + QStringLiteral("/a.mkv")));
        player.handleStateEvent(State::opening);
        // Opening and playing alone are no proof of playback: the first row has both and still
        // fails.
        player.handleStateEvent(State::playing);
        row.before(player);
        player.handleStateEvent(State::ended);
        EXPECT_EQ(failed.size(), row.failed ? 1 : 0);
        // A failure is the controller's to pass over; a real end goes on by itself.
        EXPECT_EQ(delegate.playItems.size(), row.failed ? 0u : 1u);
    }
}

TEST(MediaPlayerEnd, TheEndRunsOncePerPassAndAgainAfterASeekBack) {
    useTestInstance();
    RecordingDelegate delegate;
    ScriptedPlayer player;
    player.setDelegate(&delegate);
    // In this mode each run of the end step names the item again, so the size of playItems counts
    // the runs.
    player.setPlayMode(PlayMode::repeatCurrentItem);
    const QString dir = TestProfile::makeDir(QStringLiteral("once"));
    player.play(fileAt(dir + QStringLiteral("/a.mkv")));

    player.scriptedPosition = 0.995f;
    player.itemDidEnd();  // a seek past the end mark
    // The direct call above, this event past the mark and the ended event all belong to one pass,
    // so the three together name one item.
    player.handleStateEvent(State::playing);
    player.handleStateEvent(State::ended);
    EXPECT_EQ(delegate.playItems.size(), 1u);

    player.scriptedPosition = 0.5f;  // the user went back
    // A playing event below the mark arms the end step again; the next one, at 0.999, then makes
    // the second entry.
    player.handleStateEvent(State::playing);
    player.scriptedPosition = 0.999f;
    player.handleStateEvent(State::playing);
    EXPECT_EQ(delegate.playItems.size(), 2u);

    // Loading an item (the delegate playing it again) arms the end step too.
    player.play(player.currentPlayItem());
    // The position is still 0.999 and no event has come from below the mark, so it is play() alone
    // that armed this third run.
    player.handleStateEvent(State::ended);
    EXPECT_EQ(delegate.playItems.size(), 3u);
}

TEST_F(MediaPlayerTest, TracksOfATwoTrackClipAreListedAndSelectable) {
    player->play(mediaFile(QStringLiteral("two-tracks.mkv")));
    // Tracks turn up as libVLC finds them. The counts include the "off" entry: 3 is off and two
    // audio tracks, 2 is off and one subtitle.
    ASSERT_TRUE(
        waitUntil([&] { return player->audioTrackCount() == 3 && player->subtitleTrackCount() == 2; }));

    // libVLC lists "off" first.
    EXPECT_EQ(player->audioChannel(0)->index, -1);
    const AudioChannel japanese = *player->audioChannel(1);
    const AudioChannel english = *player->audioChannel(2);
    EXPECT_TRUE(japanese.name.contains(QStringLiteral("日本語"))) << japanese.name.toStdString();
    EXPECT_FALSE(english.name.isEmpty());
    EXPECT_NE(english.index, japanese.index);
    // The argument is a place in the list, here 0 to 2, and not the libVLC number kept in index.
    // Places outside the list give no value, even -1, which is the index of "off".
    EXPECT_FALSE(player->audioChannel(3).has_value());
    EXPECT_FALSE(player->audioChannel(-1).has_value());

    ASSERT_TRUE(waitUntil([&] { return player->currentAudioChannel() == japanese; }));
    player->setCurrentAudioChannel(english);
    ASSERT_TRUE(waitUntil([&] { return player->currentAudioChannel() == english; }));

    const Subtitle embedded = *player->subtitle(1);
    EXPECT_TRUE(embedded.name().contains(QStringLiteral("内嵌字幕"))) << embedded.name().toStdString();
    EXPECT_FALSE(player->subtitle(2).has_value());

    // An explicit choice wins over libVLC's current track, and is applied to libVLC.
    const auto chosen = std::make_shared<Subtitle>(embedded);
    player->setCurrentSubTitleFile(chosen);
    EXPECT_EQ(player->currentSubtitle(), chosen);
    player->setCurrentSubTitleFile(nullptr);
    // With the choice cleared, the answer comes from libVLC's current track again. It need not be
    // the object chosen before, so it is compared by value.
    ASSERT_TRUE(waitUntil([&] {
        auto current = std::dynamic_pointer_cast<const Subtitle>(player->currentSubtitle());
        return current && *current == embedded;
    }));
}

TEST_F(MediaPlayerTest, AnExternalSubtitleIsShownUntilTheNextItemLoads) {
    std::vector<OmkLogLine> lines;
    OmkLogHelper::setObserver([&](const OmkLogLine& line) { lines.push_back(line); });
    player->play(mediaFile(QStringLiteral("red-blue.mkv")));
    ASSERT_TRUE(waitUntil([&] { return player->isPlaying(); }));

    const QUrl url = QUrl::fromLocalFile(mediaPath(QStringLiteral("external.srt")));
    const auto external = std::make_shared<ExternalSubtitle>(QStringLiteral("Show 01.srt"), url);
    player->setCurrentSubTitleFile(external);
    // The line has to be logged before setCurrentSubTitleFile returns, as nothing later is
    // recorded. Exactly one line also means that starting the clip logged none through this
    // helper.
    OmkLogHelper::setObserver({});

    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].module, QStringLiteral("Subtitle"));
    EXPECT_EQ(lines[0].message, QStringLiteral("加载外部字幕 url: ") + url.toString());
    // These are fixed texts and a fixed number, not the place in the C++ source: load(by:) is no
    // C++ function name. They must stay as they are when the engine's code moves.
    EXPECT_EQ(lines[0].fileName, QStringLiteral("Share/RarivOdaru/MediaPlayer/MediaPlayer"));
    EXPECT_EQ(lines[0].line, 77);
    EXPECT_EQ(lines[0].funcName, QStringLiteral("load(by:)"));
    EXPECT_EQ(player->currentSubtitle(), external);
    EXPECT_EQ(player->currentSubTitleFile(), external);
    // libVLC takes the file as a subtitle track of its own.
    ASSERT_TRUE(waitUntil([&] { return player->subtitleTrackCount() == 2; }));

    player->play(mediaFile(QStringLiteral("ten-seconds.mp4")));
    // Checked without a wait, because play() itself must drop the choice before it returns.
    EXPECT_EQ(player->currentSubTitleFile(), nullptr);
    EXPECT_NE(player->currentSubtitle(), external);
}

TEST_F(MediaPlayerTest, FilesThatAreNotPlayableEndPausedOrStoppedWithoutHanging) {
    const QString dir = TestProfile::makeDir(QStringLiteral("bad"));
    const FileRef rows[] = {mediaFile(QStringLiteral("not-media.mkv")),
                            fileAt(dir + QStringLiteral("/missing.mkv"))};
    for (const FileRef& file : rows) {
        SCOPED_TRACE(file->url().toString().toStdString());
        delegate.statuses.clear();
        player->play(file);
        // Both files go through the same engine, so the state left by the first could satisfy this
        // at once. Asking for a fresh status report first rules that out. Which of the three
        // states libVLC settles in is left open.
        ASSERT_TRUE(waitUntil([&] {
            if (delegate.statuses.empty()) return false;
            const State state = player->state();
            return (state == State::error || state == State::ended || state == State::stopped) &&
                   !player->isPlaying();
        }));
        ASSERT_FALSE(delegate.statuses.empty());
        EXPECT_NE(delegate.statuses.back(), PlayerStatus::playing);
        // Not cleared between the rows, so neither file may have named an item to play next.
        EXPECT_TRUE(delegate.playItems.empty());
    }
}

TEST(MediaPlayerDelegateTest, ADestroyedDelegateIsNotCalled) {
    useTestInstance();
    // Being a QObject as well, the delegate can be noticed as destroyed; the test deletes it
    // without calling setDelegate(nullptr) first.
    struct DelegateObject : QObject, MediaPlayerDelegate {
        void statusChanged(PlayerStatus) override { ++calls; }
        void timeChanged() override { ++calls; }
        void playItem(const FileRef&) override { ++calls; }
        void playListChanged() override { ++calls; }
        int calls = 0;
    };
    MediaPlayer player;
    auto* object = new DelegateObject;
    player.setDelegate(object);
    player.add(mediaFile(QStringLiteral("red-blue.mkv")));
    EXPECT_EQ(object->calls, 1);
    EXPECT_EQ(player.delegate(), object);

    delete object;
    EXPECT_EQ(player.delegate(), nullptr);
    // The count went with the deleted object, so the signal is what shows that this add took the
    // notifying path.
    QSignalSpy listSpy(&player, &MediaPlayer::playListChanged);
    player.add(mediaFile(QStringLiteral("ten-seconds.mp4")));
    EXPECT_EQ(listSpy.count(), 1);
}

}  // namespace

TEST(MediaPlayerLog, ReleasingAnEngineSaysNothingUnlessAskedTo) {
    useTestInstance();
    // Made first: starting libVLC is not what is checked.
    auto kept = std::make_unique<MediaPlayer>();
    const auto releaseOutput = [] {
        // The engine lives in an inner scope, so its destructor runs while stderr is still
        // captured.
        testing::internal::CaptureStderr();
        { MediaPlayer engine; }
        return testing::internal::GetCapturedStderr();
    };
    EXPECT_EQ(releaseOutput(), "");
    // Filter rules apply to the whole process, hence the reset below, which keeps the debug output
    // out of later tests.
    QLoggingCategory::setFilterRules(QStringLiteral("tovalu.media.debug=true"));
    EXPECT_NE(releaseOutput().find("tovalu.media: player deinit"), std::string::npos);
    QLoggingCategory::setFilterRules(QString());
}
