// libVLC playing a file from a real WebDAV share, reading it through the share's File.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "files/FileHasher.h"
#include "files/webdav/WebDavFileManager.h"
#include "media/MediaPlayer.h"
#include "media/MediaPlayerDelegate.h"
#include "media/VideoFrameSink.h"
#include "support/MediaFixtures.h"
#include "support/WebDavServer.h"

using namespace tovalu::test;

namespace {

class StatusDelegate final : public MediaPlayerDelegate {
public:
    void statusChanged(PlayerStatus status) override { last = status; }
    void timeChanged() override {}
    void playItem(const FileRef&) override {}
    void playListChanged() override {}
    std::optional<PlayerStatus> last;
};

class SharePlayback : public ::testing::Test {
protected:
    void SetUp() override {
        MediaPlayer::setInstanceArguments({QStringLiteral("--aout=dummy")});
        ASSERT_TRUE(server.start()) << server.errorText().toStdString();
        manager.logins().setPassword(server.address(), WebDavServer::kPassword);
        QFile clip(mediaPath(QStringLiteral("red-blue.mkv")));
        ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
        server.put(QStringLiteral("show/red blue.mkv"), clip.readAll());
        player = std::make_unique<MediaPlayer>();
        player->setDelegate(&delegate);
    }

    WebDavServer server;
    WebDavFileManager manager;
    StatusDelegate delegate;
    std::unique_ptr<MediaPlayer> player;
};

}  // namespace

TEST_F(SharePlayback, PlaysAFileFromTheShareWithItsPicture) {
    const FileRef file = manager.fileWithUrl(server.address(QStringLiteral("show/red blue.mkv")));
    ASSERT_TRUE(file->playAddress().isEmpty());  // read through the File, never by an address with a login
    player->play(file);
    QTRY_VERIFY_WITH_TIMEOUT(player->time() > 0 && player->frameSink()->framesDisplayed() > 0, 20000);
    const QImage frame = player->frameSink()->grabFrame();
    ASSERT_FALSE(frame.isNull());
    const QRgb centre = frame.pixel(frame.width() / 2, frame.height() / 2);
    EXPECT_GT(qRed(centre), 150);
    EXPECT_LT(qGreen(centre), 100);
    EXPECT_NEAR(player->length(), 4.0, 0.2);
    // Seeking reads from further on by range.
    player->setPosition(0.75f);
    QTRY_VERIFY_WITH_TIMEOUT(player->time() > 2500, 20000);
    EXPECT_GT(server.getCount(), 0);
}

TEST_F(SharePlayback, AShareThatGoesAwayEndsTheItemAndThePlayerStaysUsable) {
    const FileRef file = manager.fileWithUrl(server.address(QStringLiteral("show/red blue.mkv")));
    player->play(file);
    QTRY_VERIFY_WITH_TIMEOUT(player->time() > 0, 20000);
    player->pause();
    server.stop();
    player->setPosition(0.9f);
    player->play();
    // Whatever libVLC made of the reads that failed, the item is over and nothing hangs.
    QTRY_VERIFY_WITH_TIMEOUT(delegate.last && *delegate.last != PlayerStatus::playing, 30000);
    player->play(mediaFile(QStringLiteral("ten-seconds.mp4")));
    QTRY_VERIFY_WITH_TIMEOUT(player->time() > 0 && delegate.last == PlayerStatus::playing, 20000);
}

// A share held to 2 MB/s: the picture starts as soon as libVLC has read enough, while the
// hash of the same file goes on beside it and ends right.
TEST(SlowSharePlayback, ThePictureStartsWhileTheHashGoesOnInTheBackground) {
    MediaPlayer::setInstanceArguments({QStringLiteral("--aout=dummy")});
    // About 6 MB of lossless video at a quarter of the rate: seconds of hashing.
    QTemporaryDir dir;
    const QString clipPath = dir.filePath(QStringLiteral("big.mkv"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=640x360:r=25:d=12",
                  "-c:v", "libx264", "-preset", "ultrafast", "-qp", "0", "-pix_fmt", "yuv420p", clipPath});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0)
        << ffmpeg.readAllStandardError().data();
    QFile clip(clipPath);
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    const QByteArray bytes = clip.readAll();
    ASSERT_GT(bytes.size(), 5 * 1024 * 1024);

    WebDavServer server({.rateKiBPerSecond = 2048});
    ASSERT_TRUE(server.start()) << server.errorText().toStdString();
    server.put(QStringLiteral("big.mkv"), bytes);
    WebDavFileManager manager;
    manager.logins().setPassword(server.address(), WebDavServer::kPassword);
    const FileRef file = manager.fileWithUrl(server.address(QStringLiteral("big.mkv")));

    std::optional<FileHasher::Hashed> hashed;
    QObject context;
    FileHasher::hashInBackground(file, &context, [&](const FileHasher::Hashed& h) { hashed = h; });
    StatusDelegate delegate;
    MediaPlayer player;
    player.setDelegate(&delegate);
    player.play(file);
    QTRY_VERIFY_WITH_TIMEOUT(player.frameSink()->framesDisplayed() > 0, 30000);
    EXPECT_FALSE(hashed.has_value()) << "the picture waited for the hash";
    QTRY_VERIFY_WITH_TIMEOUT(hashed.has_value(), 60000);
    ASSERT_TRUE(hashed->hash.ok()) << hashed->hash.error().description().toStdString();
    EXPECT_EQ(hashed->hash.value(),
              QString::fromLatin1(
                  QCryptographicHash::hash(bytes.left(FileHasher::kHashedLength), QCryptographicHash::Md5)
                      .toHex()));
}
