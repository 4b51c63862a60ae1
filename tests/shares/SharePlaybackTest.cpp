// libVLC playing a file from a real WebDAV share, reading it through the share's File.
#include <gtest/gtest.h>

#include <QFile>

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
