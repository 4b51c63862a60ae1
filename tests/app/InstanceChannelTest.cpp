#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <chrono>
#include <csignal>
#include <future>
#include <optional>

#include "app/InstanceChannel.h"
#include "files/LocalPath.h"
#include "support/TestProfile.h"

// Two players in one process: the listening one on the GUI thread, the second start on a
// thread of its own (as a second process, it blocks and runs no event loop).

using tovalu::test::TestProfile;
using tovalu::test::waitFor;

namespace {

QList<QUrl> files(const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls.append(QUrl::fromLocalFile(path));
    }
    return urls;
}

bool handOverFromAnotherThread(const QList<QUrl>& files, int timeoutMs = 5000) {
    auto handed = std::async(std::launch::async, [=] { return InstanceChannel::handOver(files, timeoutMs); });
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

    // Names arrive byte for byte, also ones that are not UTF-8.
    const QList<QUrl> sent{QUrl::fromLocalFile("/videos/第01话 #1.mkv"),
                           QUrl::fromLocalFile("/videos/season 2/"), LocalPath::toUrl("/videos/bad\xff.mkv")};
    EXPECT_TRUE(handOverFromAnotherThread(sent));
    ASSERT_EQ(received.count(), 1);
    const auto got = received.at(0).at(0).value<QList<QUrl>>();
    ASSERT_EQ(got.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(LocalPath::toNative(got[i]), LocalPath::toNative(sent[i]));
    }

    // A bare second start only brings the player to the front.
    EXPECT_TRUE(handOverFromAnotherThread({}));
    ASSERT_EQ(received.count(), 2);
    EXPECT_TRUE(received.at(1).at(0).value<QList<QUrl>>().isEmpty());

    // Something that is not a player's message is dropped, and the channel keeps serving.
    QLocalSocket stranger;
    stranger.connectToServer(InstanceChannel::socketPath());
    ASSERT_TRUE(stranger.waitForConnected(1000));
    stranger.write("not a list of paths\n");
    EXPECT_TRUE(waitFor([&] { return stranger.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(received.count(), 2);
    EXPECT_TRUE(handOverFromAnotherThread(files({"/videos/c.mkv"})));
    EXPECT_EQ(received.count(), 3);

    // A share's address goes over as it is; one without a server is refused.
    const QUrl share("smb://me@nas/anime/%E7%AC%AC1%E8%AF%9D.mkv");
    EXPECT_TRUE(handOverFromAnotherThread({share, QUrl("webdav:///no-host.mkv")}));
    ASSERT_EQ(received.count(), 4);
    EXPECT_EQ(received.at(3).at(0).value<QList<QUrl>>(), QList<QUrl>{share});
}

TEST(InstanceChannelTest, OnlyOnePlayerListensAndTheNextTakesOverWhenItQuits) {
    EXPECT_FALSE(InstanceChannel::handOver(files({"/videos/a.mkv"}), 1000));
    auto first = std::make_unique<InstanceChannel>();
    ASSERT_TRUE(first->listen());
    InstanceChannel second;
    EXPECT_FALSE(second.listen());
    EXPECT_TRUE(first->isListening());

    first.reset();
    EXPECT_FALSE(InstanceChannel::handOver(files({"/videos/a.mkv"}), 1000));
    EXPECT_TRUE(second.listen());
    QSignalSpy received(&second, &InstanceChannel::pathsReceived);
    EXPECT_TRUE(handOverFromAnotherThread(files({"/videos/a.mkv"})));
    EXPECT_EQ(received.count(), 1);
}

TEST(InstanceChannelTest, ASocketLeftByACrashedPlayerIsReplaced) {
    leaveStaleSocket(InstanceChannel::socketPath());
    // The second start finds nobody and starts a player of its own, which takes the socket over.
    EXPECT_FALSE(InstanceChannel::handOver(files({"/videos/a.mkv"}), 1000));
    InstanceChannel player;
    ASSERT_TRUE(player.listen());
    QSignalSpy received(&player, &InstanceChannel::pathsReceived);
    EXPECT_TRUE(handOverFromAnotherThread(files({"/videos/a.mkv"})));
    EXPECT_EQ(received.count(), 1);
}

TEST(InstanceChannelTest, AHungPlayerDoesNotHoldTheSecondStart) {
    // Accepts connections but never answers, as a player stuck in a long call would.
    QLocalServer hung;
    ASSERT_TRUE(hung.listen(InstanceChannel::socketPath()));
    EXPECT_FALSE(handOverFromAnotherThread(files({"/videos/a.mkv"}), 300));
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

namespace {

// What a message written straight to the socket (not by a player) is received as: the
// acknowledged files' bytes, or nothing at all when the player closed the connection.
std::optional<QList<QByteArray>> receive(InstanceChannel& player, const QByteArray& message) {
    QSignalSpy received(&player, &InstanceChannel::pathsReceived);
    QLocalSocket peer;
    peer.connectToServer(InstanceChannel::socketPath());
    EXPECT_TRUE(peer.waitForConnected(1000));
    peer.write(message);
    EXPECT_TRUE(waitFor([&] { return peer.state() == QLocalSocket::UnconnectedState; }));
    if (received.isEmpty()) {
        return std::nullopt;
    }
    QList<QByteArray> paths;
    for (const QUrl& url : received.at(0).at(0).value<QList<QUrl>>()) {
        paths.append(LocalPath::toNative(url));
    }
    return paths;
}

// Opens many connections from a process of its own (the player's file handles are what is
// tested), each sending a little without ever ending its line, and keeps them open until
// killed. Tells through done once all were tried.
pid_t flood(int connections, int done) {
    const pid_t child = ::fork();
    if (child != 0) {
        return child;
    }
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(InstanceChannel::socketPath());
    std::copy(name.begin(), name.end(), address.sun_path);
    static char chunk[64 * 1024];
    std::fill(std::begin(chunk), std::end(chunk), 'x');
    for (int i = 0; i < connections; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
            ::send(fd, chunk, sizeof(chunk), MSG_NOSIGNAL | MSG_DONTWAIT);
        }
    }
    const char byte = 1;
    (void)!::write(done, &byte, 1);
    for (;;) {
        ::pause();
    }
}

bool readable(int fd) {
    pollfd poller{fd, POLLIN, 0};
    return ::poll(&poller, 1, 0) == 1;
}

// The file handles a process may have open, lowered for a test and put back after it.
class FileHandleLimit {
public:
    explicit FileHandleLimit(rlim_t soft) {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = soft;
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~FileHandleLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    // The lowest handle number not in use: a limit there leaves none free.
    static rlim_t nextFree() {
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close(fd);
        return rlim_t(fd);
    }

private:
    rlimit saved_{};
};

}  // namespace

TEST(InstanceChannelTest, WhatIsNotAPlayersMessageIsRefused) {
    InstanceChannel player;
    ASSERT_TRUE(player.listen());
    using Paths = std::optional<QList<QByteArray>>;
    const struct {
        const char* what;
        QByteArray message;
        Paths expected;
    } cases[] = {
        {"file URLs, a byte that is not UTF-8 kept",
         "[\"file:///videos/bad%FF.mkv\",\"file:///videos/a%20b.mkv\"]\n",
         QList<QByteArray>{"/videos/bad\xff.mkv", "/videos/a b.mkv"}},
        // As older players sent them.
        {"a plain absolute path", "[\"/videos/a.mkv\"]\n", QList<QByteArray>{"/videos/a.mkv"}},
        // Taken from the player's own folder it would name another file.
        {"a relative path is refused", "[\"a.mkv\",\"/videos/b.mkv\"]\n", QList<QByteArray>{"/videos/b.mkv"}},
        // The system would read the name up to the NUL: /videos/a.mkv, not what was sent.
        {"a NUL in a path is refused", "[\"/videos/a.mkv\\u0000.srt\"]\n", QList<QByteArray>{}},
        {"a NUL in a URL is refused", "[\"file:///videos/a.mkv%00.srt\"]\n", QList<QByteArray>{}},
        {"a web address is refused", "[\"https://example.invalid/a.mkv\"]\n", QList<QByteArray>{}},
        {"values that are not text are skipped", "[1,null,{},\"/videos/a.mkv\"]\n",
         QList<QByteArray>{"/videos/a.mkv"}},
        {"not JSON: the connection is closed", "not a list of paths\n", std::nullopt},
        {"an object: the connection is closed", "{\"paths\":[]}\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(receive(player, c.message), c.expected);
    }
}

TEST(InstanceChannelTest, AFloodOfConnectionsNeitherTakesTheSocketNorHoldsItsBytes) {
    InstanceChannel player;
    ASSERT_TRUE(player.listen());
    QSignalSpy received(&player, &InstanceChannel::pathsReceived);
    // Few handles to spare, as in a player with many files open: without a bound the flood
    // alone uses them up, and Qt then closes the server and removes the socket.
    const FileHandleLimit limit(FileHandleLimit::nextFree() + 64);
    int done[2];
    ASSERT_EQ(::pipe2(done, O_CLOEXEC), 0);
    const pid_t child = flood(400, done[1]);
    ASSERT_GT(child, 0);
    const bool flooded = waitFor([&] { return readable(done[0]); }, 30000);
    EXPECT_TRUE(flooded);

    EXPECT_TRUE(player.isListening());
    EXPECT_LE(player.openConnections(), InstanceChannel::kMaxConnections);
    EXPECT_LE(player.bufferedBytes(), qint64(InstanceChannel::kMaxConnections) * 64 * 1024);
    // The flood's connections are still open: a player's hand-over is served all the same.
    EXPECT_TRUE(handOverFromAnotherThread(files({"/videos/a.mkv"})));
    EXPECT_EQ(received.count(), 1);

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(done[0]);
    ::close(done[1]);
}

TEST(InstanceChannelTest, AMessageWithoutEndIsCutOffAtItsBound) {
    InstanceChannel player;
    ASSERT_TRUE(player.listen());
    QLocalSocket peer;
    peer.connectToServer(InstanceChannel::socketPath());
    ASSERT_TRUE(peer.waitForConnected(1000));
    const QByteArray chunk(1024 * 1024, '[');
    qint64 sent = 0;
    // Twice the bound, never a newline: the player closes the connection on the way.
    while (sent < 2 * InstanceChannel::kMaxMessage && peer.state() == QLocalSocket::ConnectedState) {
        sent += peer.write(chunk);
        waitFor([&] { return peer.bytesToWrite() == 0 || peer.state() != QLocalSocket::ConnectedState; });
        EXPECT_LE(player.bufferedBytes(), InstanceChannel::kMaxMessage);
    }
    EXPECT_TRUE(waitFor([&] { return peer.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_TRUE(waitFor([&] { return player.openConnections() == 0; }));
}

TEST(InstanceChannelTest, AServerThatStoppedListeningListensAgain) {
    InstanceChannel player;
    ASSERT_TRUE(player.listen());
    {
        // No handle left: the next connection cannot be accepted, and Qt closes its server.
        const FileHandleLimit none(FileHandleLimit::nextFree());
        const pid_t child = ::fork();
        if (child == 0) {
            rlimit limit{};
            ::getrlimit(RLIMIT_NOFILE, &limit);
            limit.rlim_cur = limit.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &limit);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray name = QFile::encodeName(InstanceChannel::socketPath());
            std::copy(name.begin(), name.end(), address.sun_path);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
            ::_exit(0);
        }
        ASSERT_GT(child, 0);
        EXPECT_TRUE(waitFor([&] { return !player.isListening(); }));
        ::waitpid(child, nullptr, 0);
    }
    // Handles are free again: the socket is back, and a second start hands over to this player.
    EXPECT_TRUE(waitFor([&] { return player.isListening(); }));
    QSignalSpy received(&player, &InstanceChannel::pathsReceived);
    EXPECT_TRUE(handOverFromAnotherThread(files({"/videos/a.mkv"})));
    EXPECT_EQ(received.count(), 1);
}
