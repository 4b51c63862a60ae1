// The library database on its own: its versions, what it keeps per file, and what happens to a
// damaged file or an unusable folder. What the previous release left behind is brought in
// through the façades (tests/network/ProfileImportTest.cpp).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <thread>

#include "storage/HistoryManager.h"
#include "storage/LibraryItemStore.h"
#include "storage/LibrarySchema.h"
#include "storage/LibraryStore.h"
#include "storage/MatchChoices.h"
#include "storage/Store.h"
#include "support/TestProfile.h"

using tovalu::test::TestProfile;

namespace {

const QString kHash = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kNewHash = QStringLiteral("fedcba9876543210fedcba9876543210");
const QUrl kUrl = QUrl::fromLocalFile(QStringLiteral("/videos/星屑旅人 第5话 [1080p].mkv"));

QString libraryFile(const QString& dir) {
    return dir + QLatin1Char('/') + LibraryStore::fileName();
}

QStringList asideFiles(const QString& dir) {
    return QDir(dir).entryList({LibraryStore::fileName() + ".corrupt-*"}, QDir::Files);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs SQL on the file with SQLite itself, outside the library.
int execOn(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    return rc;
}

int versionOf(const QString& path) {
    sqlite3* db = nullptr;
    int version = -1;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        version = LibrarySchema::version(db);
    }
    sqlite3_close(db);
    return version;
}

void expectUsable(LibraryStore& library) {
    ASSERT_TRUE(library.available());
    EXPECT_TRUE(library.storeHash(LibraryStore::keyForUrl(kUrl), kUrl, kHash, SourceStamp{1, 2}));
    EXPECT_EQ(library.hashRecord(LibraryStore::keyForUrl(kUrl))->hash, kHash);
    EXPECT_TRUE(library.saveDanmakuSources(kUrl, "[]"));
    EXPECT_EQ(library.danmakuSources(kUrl), QByteArray("[]"));
}

// The tables of version 1 as the first release of the library wrote them, with one row.
const char* const kVersion1File =
    "CREATE TABLE files (id INTEGER PRIMARY KEY, url_key TEXT UNIQUE, url TEXT, size INTEGER,"
    " modified INTEGER, tag TEXT, hash TEXT, auto_match BLOB, auto_episode_id INTEGER,"
    " auto_matched_at INTEGER, choice BLOB, choice_episode_id INTEGER, choice_source TEXT,"
    " chosen_at INTEGER, watch_position REAL, watched_at INTEGER, danmaku_offset REAL,"
    " danmaku_settings TEXT);"
    "CREATE INDEX files_by_hash ON files(hash);"
    "CREATE TABLE watch_positions (episode_key TEXT PRIMARY KEY NOT NULL, position REAL NOT NULL,"
    " saved_at INTEGER NOT NULL);"
    "INSERT INTO files (url_key, hash) VALUES ('key', '0123456789abcdef0123456789abcdef');"
    "PRAGMA user_version = 1;";

}  // namespace

TEST(LibraryStore, EveryVersionOpensAtTheCurrentOneAndKeepsItsRows) {
    const struct {
        const char* name;
        std::function<void(const QString& path)> make;
        bool keepsRow;
    } cases[] = {
        // Version 0: a first start (the old files are brought in by the façades).
        {"no file", [](const QString&) {}, false},
        {"an empty file", [](const QString& path) { writeFile(path, {}); }, false},
        {"a database without tables", [](const QString& path) { execOn(path, "PRAGMA user_version = 0"); },
         false},
        // Version 1, written before the media library and the danmaku sources had tables.
        {"version 1", [](const QString& path) { ASSERT_EQ(execOn(path, kVersion1File), SQLITE_OK); }, true},
        // The current version, as this release writes it.
        {"this release",
         [](const QString& path) {
             LibraryStore library(QFileInfo(path).absolutePath());
             ASSERT_TRUE(library.storeHash("key", QUrl(), kHash, std::nullopt));
         },
         true},
        // Version 1 as the release before the media library left it: its rows stay, the
        // library's table comes.
        {"version 1 without the media library",
         [](const QString& path) {
             {
                 LibraryStore library(QFileInfo(path).absolutePath());
                 ASSERT_TRUE(library.storeHash("key", QUrl(), kHash, std::nullopt));
             }
             ASSERT_EQ(
                 execOn(path,
                        "DROP TABLE library_items; DROP TABLE danmaku_sources; PRAGMA user_version = 1"),
                 SQLITE_OK);
         },
         true},
        // Version 2 as the release before the danmaku sources left it.
        {"version 2 without the danmaku sources",
         [](const QString& path) {
             {
                 LibraryStore library(QFileInfo(path).absolutePath());
                 ASSERT_TRUE(library.storeHash("key", QUrl(), kHash, std::nullopt));
             }
             ASSERT_EQ(execOn(path, "DROP TABLE danmaku_sources; PRAGMA user_version = 2"), SQLITE_OK);
         },
         true},
        // A later release only adds: its file is used as it is.
        {"a later version",
         [](const QString& path) {
             {
                 LibraryStore library(QFileInfo(path).absolutePath());
                 ASSERT_TRUE(library.storeHash("key", QUrl(), kHash, std::nullopt));
             }
             ASSERT_EQ(execOn(path, "ALTER TABLE files ADD COLUMN later TEXT; PRAGMA user_version = 7"),
                       SQLITE_OK);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = TestProfile::makeDir("library");
        c.make(libraryFile(dir));
        testing::internal::CaptureStderr();
        {
            LibraryStore library(dir);
            ASSERT_TRUE(library.available());
            EXPECT_EQ(library.hashRecord("key").has_value(), c.keepsRow);
            expectUsable(library);
            LibraryItemStore items(library);
            EXPECT_TRUE(items.notePlayed({kUrl, 1, 2}));
            EXPECT_TRUE(items.saveProgress(kUrl, 0.5, 60));
            ASSERT_EQ(items.items().size(), 1);
            EXPECT_EQ(items.items().first().hash, kHash);  // beside what the file row keeps
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(versionOf(libraryFile(dir)),
                  std::max(LibrarySchema::kCurrentVersion, QString(c.name) == "a later version" ? 7 : 0));
        EXPECT_TRUE(asideFiles(dir).isEmpty());
    }
}

TEST(LibraryStore, KeepsWhatEachFileWasMatchedChosenAndWatchedAt) {
    const QString dir = TestProfile::makeDir("library");
    Store store(dir);
    LibraryStore library(dir);
    MatchChoices choices(library, store);
    HistoryManager history(library);
    const QString key = LibraryStore::keyForUrl(kUrl);
    const MatchChoice automatic = MatchChoice::episode(1005, "星屑旅人", "第5话");
    const MatchChoice chosen = MatchChoice::episode(2005, "星屑旅人 剧场版", "");

    ASSERT_TRUE(library.storeHash(key, kUrl, kHash, SourceStamp{10, 20}));
    ASSERT_TRUE(choices.recordAutomatic(kUrl, automatic));
    EXPECT_EQ(library.automaticMatch(kUrl), automatic);
    // The automatic match never stands in for a choice.
    EXPECT_EQ(choices.choiceFor(kHash), std::nullopt);
    EXPECT_FALSE(choices.recordAutomatic(kUrl, MatchChoice::noDanmaku()));

    history.saveWatchTime("1005", 0.25);
    ASSERT_EQ(library.watchedFiles().size(), 1);
    LibraryStore::WatchedFile watched = library.watchedFiles().first();
    EXPECT_EQ(watched.url, kUrl);
    EXPECT_EQ(watched.hash, kHash);
    EXPECT_EQ(watched.match, automatic);
    EXPECT_EQ(watched.position, 0.25);
    EXPECT_TRUE(watched.watchedAt.isValid());

    // The user's choice wins over the automatic match, and the position follows its episode.
    ASSERT_TRUE(choices.remember(kHash, chosen));
    history.saveWatchTime("2005", 0.5);
    watched = library.watchedFiles().first();
    EXPECT_EQ(watched.match, chosen);
    EXPECT_EQ(watched.position, 0.5);
    history.removeWatchTime("2005");
    EXPECT_TRUE(library.watchedFiles().isEmpty());

    // The file's content changes under the same name: the old match does not hold for it, and
    // the choice stays with the content it was made for (another copy may still have it).
    ASSERT_TRUE(library.storeHash(key, kUrl, kNewHash, SourceStamp{11, 21}));
    EXPECT_EQ(library.automaticMatch(kUrl), std::nullopt);
    EXPECT_EQ(choices.choiceFor(kNewHash), std::nullopt);
    EXPECT_EQ(choices.choiceFor(kHash), chosen);
    // Found again under its address once a file with that content is hashed.
    const QUrl copy = QUrl::fromLocalFile("/backup/copy.mkv");
    ASSERT_TRUE(library.storeHash(LibraryStore::keyForUrl(copy), copy, kHash, SourceStamp{10, 20}));
    EXPECT_EQ(choices.choiceFor(kHash), chosen);
    EXPECT_EQ(library.hashRecord(LibraryStore::keyForUrl(copy))->hash, kHash);
}

TEST(LibraryStore, ADamagedFileIsMovedAsideWithOneLineAndAFreshLibraryStarts) {
    const QString dir = TestProfile::makeDir("library");
    {
        LibraryStore library(dir);
        for (int i = 0; i < 300; ++i) {
            library.storeHash(QString("key%1").arg(i), QUrl(), QString(64, QChar('a' + i % 26)),
                              std::nullopt);
        }
    }
    const QByteArray whole = readAll(libraryFile(dir));
    ASSERT_GT(whole.size(), 8192);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"garbage", QByteArray(5000, '\x5a')},
        {"cut inside the header", whole.left(60)},
        // Only a whole check of the file notices this one.
        {"half of the last page cut off", whole.left(whole.size() - 2048)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& aside : asideFiles(dir)) {
            QFile::remove(dir + "/" + aside);
        }
        QFile::remove(libraryFile(dir) + "-wal");
        writeFile(libraryFile(dir), c.bytes);
        testing::internal::CaptureStderr();
        LibraryStore library(dir);
        const std::string err = testing::internal::GetCapturedStderr();
        expectUsable(library);
        EXPECT_FALSE(library.hashRecord("key0"));
        const QStringList aside = asideFiles(dir);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readAll(dir + "/" + aside[0]), c.bytes);  // kept as it was
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(err.rfind("LibraryStore: ", 0), 0u) << err;
        EXPECT_NE(err.find(aside[0].toStdString()), std::string::npos) << err;
    }
}

TEST(LibraryStore, AnUnusableFolderLeavesItUnavailableWithOneLine) {
    const QString base = TestProfile::makeDir("blocked");
    writeFile(base + "/file", "not a folder");
    const QString cases[] = {
        base + "/file/library",  // the folder cannot be made
    };
    const QString folderAsFile = TestProfile::makeDir("folder-as-file");
    ASSERT_TRUE(QDir().mkpath(libraryFile(folderAsFile)));  // a folder where the file should be
    for (const QString& dir : {cases[0], folderAsFile}) {
        SCOPED_TRACE(dir.toStdString());
        testing::internal::CaptureStderr();
        LibraryStore library(dir);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(library.available());
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(err.rfind("LibraryStore: cannot open ", 0), 0u) << err;
        EXPECT_FALSE(library.storeHash("key", QUrl(), kHash, std::nullopt));
        EXPECT_FALSE(library.hashRecord("key"));
        EXPECT_FALSE(library.saveWatchPosition("1", 0.5));
        EXPECT_TRUE(library.watchPositions().isEmpty());
        EXPECT_FALSE(library.setChoice(kHash, "{}", std::nullopt, LibraryStore::userSource));
        EXPECT_FALSE(library.choiceBytes(kHash));
        // The player goes on: the history holds for this run.
        HistoryManager history(library);
        history.saveWatchTime("1", 0.5);
        EXPECT_EQ(history.storeObject().value("1"), 0.5);
    }
    EXPECT_TRUE(QFileInfo(libraryFile(folderAsFile)).isDir());
}

TEST(LibraryStore, TwoPlayersWriteAtTheSameTimeWithoutFailing) {
    const QString dir = TestProfile::makeDir("library");
    constexpr int kWrites = 200;
    LibraryStore first(dir);
    LibraryStore second(dir);
    std::atomic<int> failures = 0;
    const auto writer = [&failures](LibraryStore& library, const QString& prefix) {
        for (int i = 0; i < kWrites; ++i) {
            if (!library.saveWatchPosition(prefix + QString::number(i), i) ||
                !library.setChoice(prefix + QString::number(i), "{}", std::nullopt,
                                   LibraryStore::userSource)) {
                ++failures;
            }
        }
    };
    std::thread a([&] { writer(first, "a"); });
    std::thread b([&] { writer(second, "b"); });
    a.join();
    b.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(LibraryStore(dir).watchPositions().size(), 2 * kWrites);
}

TEST(LibraryStore, KeepsDanmakuSourcesPerFileAndFindsThoseOfItsFolder) {
    LibraryStore library(TestProfile::makeDir("library"));
    const QUrl first = QUrl::fromLocalFile(QStringLiteral("/videos/show/[G] Show - 01.mkv"));
    const QUrl second = QUrl::fromLocalFile(QStringLiteral("/videos/show/[G] Show - 02.mkv"));
    const QUrl elsewhere = QUrl::fromLocalFile(QStringLiteral("/videos/other/[G] Show - 01.mkv"));
    EXPECT_FALSE(library.danmakuSources(first).has_value());
    ASSERT_TRUE(library.saveDanmakuSources(first, R"([{"offset":1}])"));
    ASSERT_TRUE(library.saveDanmakuSources(elsewhere, R"([{"offset":3}])"));
    ASSERT_TRUE(library.saveDanmakuSources(first, R"([{"offset":2}])"));  // saved again: replaced
    EXPECT_EQ(library.danmakuSources(first), QByteArray(R"([{"offset":2}])"));

    // From the next episode: the files of its own folder, not itself, not another folder's.
    const QList<LibraryStore::KeptSources> beside = library.danmakuSourcesBeside(second);
    ASSERT_EQ(beside.size(), 1);
    EXPECT_EQ(beside.front().url, first);
    EXPECT_EQ(beside.front().json, QByteArray(R"([{"offset":2}])"));
    EXPECT_TRUE(library.danmakuSourcesBeside(first).isEmpty());
}
