#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QThreadPool>
#include <atomic>

#include "support/Background.h"
#include "support/TestProfile.h"

// A worker stuck in I/O that never ends (here: a blocking open of a FIFO nobody writes to)
// must not hold the program's end: abandoning returns at once, nothing of the work reaches the
// GUI thread afterwards, and the application object has nothing of it to wait for.
TEST(Background, AbandonedWorkIsNeitherWaitedForNorHeard) {
    const QByteArray fifo = QFile::encodeName(tovalu::test::TestProfile::makeDir("stuck") + "/fifo");
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    bool heard = false;
    QObject context;
    Background::run(
        &context,
        [&started, &finished, fifo] {
            started = true;
            const int fd = ::open(fifo.constData(), O_RDONLY);  // waits for a writer
            if (fd >= 0) {
                ::close(fd);
            }
            finished = true;
            return 1;
        },
        [&heard](int) { heard = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 10000));

    Background::abandon();
    EXPECT_TRUE(Background::abandoned());
    // What the application object waits for when it goes holds nothing of ours.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(0));

    // Let the worker go, so that the test's process ends tidily.
    const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ::close(writer);
    ASSERT_TRUE(Background::pool().waitForDone(10000));
    EXPECT_TRUE(finished);
    QCoreApplication::processEvents();
    EXPECT_FALSE(heard);
}
