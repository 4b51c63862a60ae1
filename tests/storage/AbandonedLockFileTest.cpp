#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSettings>
#include <QSysInfo>
#include <QVariantMap>
#include <future>

#include "storage/AbandonedLockFile.h"
#include "storage/HistoryManager.h"
#include "storage/LibraryStore.h"
#include "support/TestProfile.h"

using tovalu::test::TestProfile;

namespace {

qint64 deadPid() {
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    return child;
}

void writeLock(const QString& path, const QByteArray& contents, qint64 ageSeconds) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
    file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
}

}  // namespace

TEST(AbandonedLockFile, RemovesWhatNoLiveProcessHoldsAndKeepsAHeldLock) {
    const QString dir = TestProfile::makeDir("locks");
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const struct {
        const char* what;
        QByteArray contents;
        qint64 ageSeconds;
    } abandoned[] = {
        // Killed between creating the file and writing its record: QLockFile waits 30 s.
        {"empty, a minute old", "", 60},
        // Just left by a process killed a moment ago: looked at again after the creation window.
        {"empty, new", "", 0},
        // Killed inside the write: the pid reads as some other, perhaps running, process.
        {"cut short", "12", 5},
        {"a whole record of a dead process", QByteArray::number(deadPid()) + "\ntovalu\n" + host + "\n", 1},
    };
    for (const auto& row : abandoned) {
        SCOPED_TRACE(row.what);
        const QString path = dir + "/settings.conf.lock";
        writeLock(path, row.contents, row.ageSeconds);
        EXPECT_TRUE(AbandonedLockFile::remove(path));
        EXPECT_FALSE(QFile::exists(path));
    }

    // The helper QLockFile takes while removing a stale lock goes too.
    writeLock(dir + "/helper.lock.rmlock", "", 60);
    EXPECT_TRUE(AbandonedLockFile::remove(dir + "/helper.lock"));
    EXPECT_FALSE(QFile::exists(dir + "/helper.lock.rmlock"));

    EXPECT_FALSE(AbandonedLockFile::remove(dir + "/missing.lock"));

    QLockFile held(dir + "/held.lock");
    ASSERT_TRUE(held.tryLock(0));
    EXPECT_FALSE(AbandonedLockFile::remove(dir + "/held.lock"));
    EXPECT_TRUE(QFile::exists(dir + "/held.lock"));
    held.unlock();
}

TEST(AbandonedLockFile, AHistoryWriteAfterACrashDoesNotWaitForTheLeftLock) {
    const QString settingsFile = QSettings("Tovalu", "Tovalu").fileName();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsFile).absolutePath()));
    // The history lives in the library now; the settings are written when the previous
    // release's history is brought in and moved aside.
    {
        QSettings old("Tovalu", "Tovalu");
        old.setValue(HistoryManager::storeKey, QVariantMap{{"1001", 0.5}});
    }
    writeLock(AbandonedLockFile::forSettingsFile(settingsFile), "", 1);

    // QLockFile alone would hold the write for 30 s; the bound is well below that.
    auto write = std::async(std::launch::async, [] {
        HistoryManager history(LibraryStore::shared());
        history.saveWatchTime("2002", 0.25);
    });
    ASSERT_EQ(write.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    QSettings settings("Tovalu", "Tovalu");
    EXPECT_FALSE(settings.contains(HistoryManager::storeKey));
    EXPECT_EQ(settings.value(HistoryManager::storeKey + ".imported").toMap().value("1001"), 0.5);
    EXPECT_EQ(HistoryManager(LibraryStore::shared()).storeObject(),
              (QHash<QString, double>{{"1001", 0.5}, {"2002", 0.25}}));
}
