// Loading items: events of an item the engine has left are dropped, and playback starts without
// waiting for the file's metadata.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "MediaTestSupport.h"
#include "media/MediaPlayer.h"
#include "support/MediaFixtures.h"
#include "support/TestProfile.h"

using namespace tovalu::test;
using State = MediaPlayer::State;

namespace {

class MediaPlayerLoadTest : public MediaPlayerFixture {};

// Waits for the condition, bounded, without running the event loop: whatever libVLC posts
// to the GUI thread meanwhile stays queued.
template <class Condition>
bool waitHoldingEvents(Condition condition, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST_F(MediaPlayerLoadTest, TheEndOfTheItemLeftBehindIsDroppedWhenItArrivesAfterTheNextLoaded) {
    // Handled, a previous item's end would end the new one at once: with this mode the engine
    // would ask for the new item again.
    player->setPlayMode(PlayMode::repeatCurrentItem);
    player->play(LocalFile::make(QUrl::fromLocalFile(QStringLiteral(TOVALU_SHORT_CLIP))));
    ASSERT_TRUE(waitUntil([&] { return player->isPlaying(); }));
    ASSERT_TRUE(delegate.playItems.empty());

    // The clip ends while the GUI thread handles nothing: its end (and then its stop) are
    // posted and wait in the queue.
    ASSERT_TRUE(waitHoldingEvents([&] { return !player->isPlaying(); }, 10000));
    const FileRef next = mediaFile(QStringLiteral("ten-seconds.mp4"));
    player->play(next);
    delegate.statuses.clear();

    ASSERT_TRUE(waitUntil([&] { return player->isPlaying() && player->time() > 0; }));
    EXPECT_TRUE(delegate.playItems.empty());
    EXPECT_NE(player->state(), State::ended);
    EXPECT_EQ(std::count(delegate.statuses.begin(), delegate.statuses.end(), PlayerStatus::stopped), 0);
    EXPECT_TRUE(delegate.lastStatusIs(PlayerStatus::playing));
    EXPECT_EQ(player->currentPlayItem(), next);
}

// The write end of a FIFO, open for as long as the test needs it: libVLC, reading the other
// end, waits for bytes rather than seeing the stream end. Writes never block the test.
class SlowSource {
public:
    explicit SlowSource(const QString& path) {
        const QByteArray name = QFile::encodeName(path);
        if (::mkfifo(name.constData(), 0600) == 0) fd_ = ::open(name.constData(), O_RDWR | O_NONBLOCK);
    }
    ~SlowSource() { close(); }
    SlowSource(const SlowSource&) = delete;
    SlowSource& operator=(const SlowSource&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    bool write(const QByteArray& bytes) {
        return fd_ >= 0 && ::write(fd_, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }
    // The reader sees the end of the stream.
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

TEST_F(MediaPlayerLoadTest, PlayReachesLibVlcBeforeTheFileCanBeReadAndTheLengthComesWithItsEvent) {
    QFile clip(mediaPath(QStringLiteral("red-blue.mkv")));
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    const QByteArray bytes = clip.readAll();
    // The clip's header is longer than this: nobody can know its tracks or length from these.
    const qsizetype firstPart = 256;
    ASSERT_GT(bytes.size(), firstPart);
    ASSERT_LT(bytes.size(), 60 * 1024);  // the rest fits into the pipe at once

    const QString path = TestProfile::makeDir(QStringLiteral("fifo")) + QStringLiteral("/slow.mkv");
    SlowSource source(path);
    ASSERT_TRUE(source.isOpen());
    ASSERT_TRUE(source.write(bytes.left(firstPart)));
    // The length as each report of it gave it.
    std::vector<double> lengths;
    QObject::connect(player.get(), &MediaPlayer::lengthChanged, [&] { lengths.push_back(player->length()); });

    player->play(LocalFile::make(QUrl::fromLocalFile(path)));
    // libVLC is opening the file while its header is still missing. An engine that read the
    // file's metadata first would not have told libVLC to play before that read gave up, at
    // libVLC's preparse timeout of 3 s; the bound stays below it.
    ASSERT_TRUE(waitUntil([&] { return player->state() != State::nothingSpecial; }, 2000));
    EXPECT_EQ(player->length(), 0.0);
    EXPECT_TRUE(lengths.empty());

    source.close();

    // A file libVLC can read: the length is told when libVLC has read it.
    player->play(mediaFile(QStringLiteral("ten-seconds.mp4")));
    ASSERT_TRUE(waitUntil([&] { return !lengths.empty() && lengths.back() > 0; }));
    EXPECT_NEAR(lengths.back(), 10.0, 0.1);
}

}  // namespace
