#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <chrono>
#include <future>

#include "app/InstanceChannel.h"
#include "support/TestProfile.h"

// Two players in one process: the listening one on the GUI thread, the second start on a
// thread of its own (as a second process, it blocks and runs no event loop).

using tovalu::test::TestProfile;
using tovalu::test::waitFor;

namespace {

bool handOverFromAnotherThread(const QStringList& paths, int timeoutMs = 5000) {
    auto handed = std::async(std::launch::async, [=] { return InstanceChannel::handOver(paths, timeoutMs); });
    waitFor([&] { return handed.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            timeoutMs + 5000);
    return handed.get();
}

// What a player killed while listening leaves: the socket file, with nobody behind it.
void leaveStaleSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = path.toLocal8Bit();
    ASSERT_LT(name.size(), int(sizeof(address.sun_path)));
    std::copy(name.begin(), name.end(), address.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(path));
}

}  // namespace

TEST(InstanceChannelTest, ASecondStartHandsItsPathsToTheRunningPlayer) {
    InstanceChannel player;
    ASSERT_TRUE(player.listen());
    QSignalSpy received(&player, &InstanceChannel::pathsReceived);

    // The second start ran in another folder: relative paths arrive resolved against it.
    const QString folder = TestProfile::makeDir(QStringLiteral("second start"));
    ASSERT_TRUE(QDir::setCurrent(folder));
    EXPECT_TRUE(handOverFromAnotherThread({"第01话.mkv", "season 2", "/videos/b.mp4"}));
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.at(0).at(0).toStringList(),
              (QStringList{folder + "/第01话.mkv", folder + "/season 2", "/videos/b.mp4"}));

    // A bare second start only brings the player to the front.
    EXPECT_TRUE(handOverFromAnotherThread({}));
    ASSERT_EQ(received.count(), 2);
    EXPECT_TRUE(received.at(1).at(0).toStringList().isEmpty());

    // Something that is not a player's message is dropped, and the channel keeps serving.
    QLocalSocket stranger;
    stranger.connectToServer(InstanceChannel::socketPath());
    ASSERT_TRUE(stranger.waitForConnected(1000));
    stranger.write("not a list of paths\n");
    EXPECT_TRUE(waitFor([&] { return stranger.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(received.count(), 2);
    EXPECT_TRUE(handOverFromAnotherThread({"/videos/c.mkv"}));
    EXPECT_EQ(received.count(), 3);
}

TEST(InstanceChannelTest, OnlyOnePlayerListensAndTheNextTakesOverWhenItQuits) {
    EXPECT_FALSE(InstanceChannel::handOver({"/videos/a.mkv"}, 1000));
    auto first = std::make_unique<InstanceChannel>();
    ASSERT_TRUE(first->listen());
    InstanceChannel second;
    EXPECT_FALSE(second.listen());
    EXPECT_TRUE(first->isListening());

    first.reset();
    EXPECT_FALSE(InstanceChannel::handOver({"/videos/a.mkv"}, 1000));
    EXPECT_TRUE(second.listen());
    QSignalSpy received(&second, &InstanceChannel::pathsReceived);
    EXPECT_TRUE(handOverFromAnotherThread({"/videos/a.mkv"}));
    EXPECT_EQ(received.count(), 1);
}

TEST(InstanceChannelTest, ASocketLeftByACrashedPlayerIsReplaced) {
    leaveStaleSocket(InstanceChannel::socketPath());
    // The second start finds nobody and starts a player of its own, which takes the socket over.
    EXPECT_FALSE(InstanceChannel::handOver({"/videos/a.mkv"}, 1000));
    InstanceChannel player;
    ASSERT_TRUE(player.listen());
    QSignalSpy received(&player, &InstanceChannel::pathsReceived);
    EXPECT_TRUE(handOverFromAnotherThread({"/videos/a.mkv"}));
    EXPECT_EQ(received.count(), 1);
}

TEST(InstanceChannelTest, AHungPlayerDoesNotHoldTheSecondStart) {
    // Accepts connections but never answers, as a player stuck in a long call would.
    QLocalServer hung;
    ASSERT_TRUE(hung.listen(InstanceChannel::socketPath()));
    EXPECT_FALSE(handOverFromAnotherThread({"/videos/a.mkv"}, 300));
}

TEST(InstanceChannelTest, TheSocketIsPrivateToTheUser) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    EXPECT_EQ(InstanceChannel::socketPath(), runtime + "/tovalu.sock");
    const QString fallback = QDir::tempPath() + QStringLiteral("/tovalu-%1.sock").arg(::getuid());
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(InstanceChannel::socketPath(), fallback);
    qputenv("XDG_RUNTIME_DIR", QByteArray("/nonexistent/runtime"));
    EXPECT_EQ(InstanceChannel::socketPath(), fallback);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());

    InstanceChannel player;
    ASSERT_TRUE(player.listen());
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    EXPECT_FALSE(QFileInfo(InstanceChannel::socketPath()).permissions() & others);
}
