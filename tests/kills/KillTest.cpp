// SIGKILL at random moments during each kind of store write: every store reads back a value
// that was written (the last one acknowledged or a later one), never a damaged one, and
// nothing is moved aside as corrupt.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <random>

#include "network/FileHashCache.h"
#include "storage/CacheManager.h"
#include "storage/HistoryManager.h"
#include "storage/LibraryStore.h"
#include "storage/Preferences.h"
#include "storage/Store.h"
#include "support/TestProfile.h"
#include "support/TvlCategory.h"

namespace {

constexpr int kKills = 20;

// Starts the writer, lets it acknowledge `writes` writes, kills it, and gives the last number
// it acknowledged before it died.
qint64 killDuringWrites(const QString& mode, int writes) {
    QProcess writer;
    writer.setProgram(QStringLiteral(TOVALU_KILL_WRITER));
    writer.setArguments({mode});
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start();
    EXPECT_TRUE(writer.waitForStarted(10000));
    qint64 acknowledged = 0;
    QByteArray pending;
    const auto takeLines = [&] {
        pending += writer.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            acknowledged = pending.left(end).toLongLong();
            pending.remove(0, end + 1);
        }
    };
    while (acknowledged < writes) {
        if (!writer.waitForReadyRead(10000)) {
            ADD_FAILURE() << "the writer stopped answering: " << mode.toStdString();
            break;
        }
        takeLines();
    }
    ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
    writer.waitForFinished(10000);
    // The writer goes on between the last line read and the kill: what it acknowledged
    // meanwhile is still in the pipe.
    takeLines();
    return acknowledged;
}

QStringList corruptFiles() {
    QStringList found;
    for (const QString& root : {tovalu::test::TestProfile::dataHome(), tovalu::test::TestProfile::cacheHome(),
                                tovalu::test::TestProfile::configHome()}) {
        QDirIterator it(root, {QStringLiteral("*corrupt*")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            found << it.next();
        }
    }
    return found;
}

class KillTest : public ::testing::TestWithParam<QString> {};

}  // namespace

TEST_P(KillTest, EveryKillLeavesAValueThatWasWritten) {
    const QString mode = GetParam();
    std::mt19937 random(std::random_device{}());
    const QUrl video =
        QUrl::fromLocalFile(QDir::homePath() + QStringLiteral("/episode.mkv"));  // the writer's
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(kill);
        const qint64 acknowledged = killDuringWrites(mode, 1 + static_cast<int>(random() % 40));
        ASSERT_GT(acknowledged, 0);
        // A value at least as new as the last acknowledged write, whole.
        qint64 read = -1;
        if (mode == "store") {
            Store store(Store::defaultDirectory());
            ASSERT_TRUE(store.available());
            read = store.intValue(QStringLiteral("killProbe")).value_or(-1);
            const QString text = store.stringValue(QStringLiteral("killText")).value_or(QString());
            // The text is written after the number: it is that write's or the one before.
            EXPECT_TRUE(text == QString::number(read).repeated(50) ||
                        text == QString::number(read - 1).repeated(50));
        } else if (mode == "history") {
            HistoryManager::shared().reload();
            read =
                static_cast<qint64>(HistoryManager::shared().storeObject().value(QStringLiteral("1001"), -1));
        } else if (mode == "hashcache") {
            const std::optional<QString> hash = FileHashCache(LibraryStore::shared()).hashForUrl(video);
            ASSERT_TRUE(hash);
            for (qint64 n = acknowledged; n <= acknowledged + 1; ++n) {
                if (*hash == TvlCategory::md5String(QString::number(n))) {
                    read = n;
                }
            }
        } else if (mode == "library") {
            LibraryStore library(Store::defaultDirectory());
            ASSERT_TRUE(library.available());
            const std::optional<LibraryStore::HashRecord> record =
                library.hashRecord(LibraryStore::keyForUrl(video));
            ASSERT_TRUE(record && record->stamp);
            read = record->stamp->size;
            // The rest of the row is of the same write.
            EXPECT_EQ(record->hash, TvlCategory::md5String(QString::number(read)));
            EXPECT_EQ(record->stamp->modifiedMSecs, read);
            EXPECT_EQ(library.automaticMatch(video), MatchChoice::episode(1001, QString::number(read), {}));
            EXPECT_EQ(library.choiceBytes(record->hash), MatchChoice::episode(read, {}, {}).toJson());
            EXPECT_EQ(library.watchPositions().value(QStringLiteral("1001")), static_cast<double>(read));
        } else {
            const std::optional<QByteArray> bytes =
                CacheManager::shared().cachedData(1001, QStringLiteral("key"));
            ASSERT_TRUE(bytes);
            read = QJsonDocument::fromJson(*bytes).object().value(QStringLiteral("n")).toInteger(-1);
        }
        EXPECT_GE(read, acknowledged);
        EXPECT_LE(read, acknowledged + 1);
        EXPECT_TRUE(corruptFiles().isEmpty()) << corruptFiles().join(' ').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, KillTest,
                         ::testing::Values(QStringLiteral("store"), QStringLiteral("history"),
                                           QStringLiteral("hashcache"), QStringLiteral("library"),
                                           QStringLiteral("commentcache")),
                         [](const auto& info) { return info.param.toStdString(); });
