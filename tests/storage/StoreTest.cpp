/*
 * Exercises Store, a typed key-value store kept in an SQLite file, through its public calls and
 * through the file itself. Tests write with the typed setters and read back optionals; where the
 * stored form matters, queryText looks at the file over a separate SQLite connection. The damage
 * tests write or cut store.db by hand, capture stderr while a Store opens it, then check that a
 * fresh store works and the old file lies beside it. The last tests put two stores on one folder
 * to check concurrent writes and change signals.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <cstring>
#include <thread>

#include "storage/Preferences.h"
#include "storage/Store.h"
#include "support/TestProfile.h"

using tovalu::test::TestProfile;

namespace {

QString storeFile(const QString& dir) {
    return dir + "/store.db";
}

// Names of the damaged files that were set aside next to store.db, sorted; an empty list means
// nothing was moved.
QStringList asideFiles(const QString& dir) {
    return QDir(dir).entryList({"store.db.corrupt-*"}, QDir::Files, QDir::Name);
}

// A file that can't be opened reads as empty, so comparing the result with non-empty bytes fails
// the test.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT here leaves this helper and not the calling test. The file is closed on return, so the
// bytes are written out before a Store opens it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Asks SQLite itself what the file holds, so the test sees the stored kinds and not only what
// Store makes of them.
QString queryText(const QString& dbPath, const char* sql) {
    sqlite3* db = nullptr;
    QString result;
    // Read-only, so the probe can't create a missing file. If the open or the prepare fails the
    // result stays empty, which no expected text here matches.
    if (sqlite3_open_v2(QFile::encodeName(dbPath).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
            QStringList rows;
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                QStringList cols;
                for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                    cols << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
                }
                rows << cols.join('|');
            }
            result = rows.join(';');
        }
        // Finalizing a null statement does nothing, so this also serves a failed prepare. It has
        // to come before sqlite3_close, which refuses to close while a statement is open.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

// The reads give optionals, so EXPECT_FALSE asks whether a value is there, not whether it is zero:
// a stored 0 or false would fail here.
void expectAbsentInEveryKind(Store& store, const QString& key) {
    EXPECT_FALSE(store.contains(key));
    EXPECT_FALSE(store.doubleValue(key));
    EXPECT_FALSE(store.floatValue(key));
    EXPECT_FALSE(store.intValue(key));
    EXPECT_FALSE(store.boolValue(key));
    EXPECT_FALSE(store.stringValue(key));
    EXPECT_FALSE(store.dataValue(key));
}

void expectUsable(Store& store) {
    ASSERT_TRUE(store.available());
    // Value first, then key. Both are strings here, so swapped arguments would still compile.
    EXPECT_TRUE(store.setString("fresh", "probe"));
    EXPECT_EQ(store.stringValue("probe"), QString("fresh"));
}

}  // namespace

TEST(Store, EachKindReadsBackAsWrittenAndZeroValuesAreNotAbsent) {
    Store store(TestProfile::makeDir("store"));
    ASSERT_TRUE(store.available());
    expectAbsentInEveryKind(store, "never");

    EXPECT_TRUE(store.setDouble(0.1, "d"));
    EXPECT_TRUE(store.setFloat(0.1F, "f"));
    EXPECT_TRUE(store.setInt(-5, "i"));
    EXPECT_TRUE(store.setInt(0, "zero"));
    EXPECT_TRUE(store.setBool(false, "b"));
    EXPECT_TRUE(store.setString("", "s"));
    // The length is given because the bytes start with a NUL; without it the array would be empty.
    // The byte 0xff is not valid UTF-8, so a detour through text would show.
    EXPECT_TRUE(store.setData(QByteArray("\0x\xff", 3), "blob"));
    EXPECT_TRUE(store.setData(QByteArray(), "emptyBlob"));

    EXPECT_EQ(store.doubleValue("d"), 0.1);
    EXPECT_EQ(store.floatValue("f"), 0.1F);  // the very same float, not a widened double
    EXPECT_EQ(store.intValue("i"), -5);
    // An empty optional equals no plain value, so this line fails if 0 is taken for absent. The
    // checks for false, the empty string and the empty blob work the same way.
    EXPECT_EQ(store.intValue("zero"), 0);
    EXPECT_EQ(store.boolValue("b"), false);
    EXPECT_EQ(store.stringValue("s"), QString(""));
    EXPECT_EQ(store.dataValue("blob"), QByteArray("\0x\xff", 3));
    EXPECT_EQ(store.dataValue("emptyBlob"), QByteArray());

    // A read of another kind than the one written gives nothing rather than a guess.
    EXPECT_FALSE(store.doubleValue("f"));
    EXPECT_FALSE(store.floatValue("d"));
    EXPECT_FALSE(store.stringValue("i"));
    // Bools and ints share SQLite's integer type, so the kind stored beside the value has to tell
    // them apart.
    EXPECT_FALSE(store.boolValue("i"));

    // Overwriting with another kind replaces the value and its kind.
    EXPECT_TRUE(store.setString("seven", "i"));
    EXPECT_FALSE(store.intValue("i"));
    EXPECT_EQ(store.stringValue("i"), QString("seven"));

    store.remove("d");
    expectAbsentInEveryKind(store, "d");
    store.remove("never");  // removing what is not there is harmless
}

TEST(Store, KeepsEachKindInItsOwnColumnTypeAndIntegersAs32Bit) {
    const QString dir = TestProfile::makeDir("store");
    {
        // The scope ends this store before the file is examined, so the reopened store further
        // down can't answer from this one's memory.
        Store store(dir);
        store.setDouble(2.5, "d");
        store.setFloat(12.5F, "f");
        store.setInt(4294967301LL, "i");  // 2^32 + 5: only the low 32 bits are kept
        store.setBool(true, "b");
        store.setString("x", "s");
        store.setData("y", "blob");
        EXPECT_EQ(store.intValue("i"), 5);
    }
    // Columns are joined by '|' and rows by ';'. The first row, "b|bool|integer", is key b, kind
    // bool, and SQLite's own type for the value.
    EXPECT_EQ(queryText(storeFile(dir), "SELECT key, kind, typeof(value) FROM store_values ORDER BY key"),
              "b|bool|integer;blob|blob|blob;d|double|real;f|float|real;i|int|integer;s|text|text");
    // WAL mode is recorded in the database file, so a separate connection sees it too.
    EXPECT_EQ(queryText(storeFile(dir), "PRAGMA journal_mode"), "wal");

    Store reopened(dir);  // values survive a restart
    EXPECT_EQ(reopened.floatValue("f"), 12.5F);
    EXPECT_EQ(reopened.boolValue("b"), true);
}

TEST(Store, KeysAreBoundNotSpliced) {
    Store store(TestProfile::makeDir("store"));
    // Pasted into SQL text, this key would end the string literal after k, drop the table and
    // comment out the rest. The second write and the read-backs show that the table still stands.
    const QString odd = "k'); DROP TABLE store_values; --";
    EXPECT_TRUE(store.setString("v", odd));
    EXPECT_TRUE(store.setString("w", "other"));
    EXPECT_EQ(store.stringValue(odd), QString("v"));
    EXPECT_EQ(store.stringValue("other"), QString("w"));
    EXPECT_FALSE(store.contains("k"));
}

TEST(Store, GenericWriteAndReadDispatchOnTheType) {
    Store store(TestProfile::makeDir("store"));
    EXPECT_TRUE(store.setValue(1.5, "d"));
    EXPECT_TRUE(store.setValue(2.5F, "f"));
    EXPECT_TRUE(store.setValue(QString("text"), "s"));
    EXPECT_TRUE(store.setValue(qint64(7), "i"));
    EXPECT_TRUE(store.setValue(true, "b"));
    EXPECT_TRUE(store.setValue(QByteArray("bytes"), "blob"));

    EXPECT_EQ(store.value<double>("d"), 1.5);
    EXPECT_EQ(store.value<float>("f"), 2.5F);
    EXPECT_EQ(store.value<QString>("s"), QString("text"));
    EXPECT_EQ(store.value<qint64>("i"), 7);
    // Both integer widths read the one int kind, so a value written as qint64 comes back as int as
    // well.
    EXPECT_EQ(store.value<int>("i"), 7);
    EXPECT_EQ(store.value<bool>("b"), true);
    // Bytes stay bytes even though QByteArray converts to QString.
    EXPECT_EQ(store.value<QByteArray>("blob"), QByteArray("bytes"));
    EXPECT_FALSE(store.value<QString>("blob"));

    EXPECT_TRUE(store.setValue(QString("kept"), "other"));
    // A date has no kind in the store: the write must be refused and the earlier value left in
    // place.
    EXPECT_FALSE(store.setValue(QDate(2024, 1, 1), "other"));
    EXPECT_EQ(store.stringValue("other"), QString("kept"));
}

TEST(Store, SharedStoreLivesInTheAppDataFolder) {
    EXPECT_EQ(Store::defaultDirectory(), TestProfile::dataHome() + "/tovalu/store");
    EXPECT_EQ(&Store::shared(), &Store::shared());
    // The shared instance lasts beyond this test, and nothing here removes "x" from it.
    EXPECT_TRUE(Store::shared().setBool(true, "x"));
    EXPECT_TRUE(QFile::exists(TestProfile::dataHome() + "/tovalu/store/store.db"));
}

TEST(Store, GarbageFileIsMovedAsideAndAFreshStoreTakesItsPlace) {
    const QString dir = TestProfile::makeDir("store");
    QByteArray garbage;
    for (int i = 0; i < 5000; ++i) {
        // A fixed pattern, the same on each run: 11, 48, 85 and so on. An SQLite file starts with
        // the letter S (83), so this can't pass for one.
        garbage.append(char((i * 37 + 11) % 251));
    }
    writeFile(storeFile(dir), garbage);

    // The capture spans just the constructor, so the line counted below comes from opening the
    // damaged file.
    testing::internal::CaptureStderr();
    Store store(dir);
    const std::string err = testing::internal::GetCapturedStderr();

    expectUsable(store);
    const QStringList aside = asideFiles(dir);
    // ASSERT, because the next lines index aside[0].
    ASSERT_EQ(aside.size(), 1) << aside.join(',').toStdString();
    EXPECT_EQ(readAll(dir + "/" + aside[0]), garbage);  // the user's bytes are kept as they were
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(aside[0].toStdString()), std::string::npos) << err;
}

// The parameter says where to cut: zero or more is the number of bytes kept, a negative one the
// number of bytes dropped from the end.
class TruncatedStore : public testing::TestWithParam<int> {};

TEST_P(TruncatedStore, IsMovedAsideWithADiagnostic) {
    const QString dir = TestProfile::makeDir("store");
    {
        Store store(dir);
        // 200 values of 100 characters make some 20,000 bytes, enough pages for the cuts to fall
        // in different parts of the file.
        for (int i = 0; i < 200; ++i) {
            store.setString(QString(100, QChar('a' + i % 26)), QString("key%1").arg(i));
        }
    }
    const QByteArray whole = readAll(storeFile(dir));
    // Checks that the rows reached store.db itself and not just a log beside it; with two pages or
    // fewer the cuts would not mean what they should.
    ASSERT_GT(whole.size(), 8192);
    // For a file of 40960 bytes, 60 keeps 60 bytes and -2048 keeps 38912.
    const int cut = GetParam() >= 0 ? GetParam() : whole.size() + GetParam();
    writeFile(storeFile(dir), whole.left(cut));

    testing::internal::CaptureStderr();
    Store store(dir);
    const std::string err = testing::internal::GetCapturedStderr();

    expectUsable(store);
    EXPECT_FALSE(store.contains("key0"));
    EXPECT_EQ(asideFiles(dir).size(), 1);
    EXPECT_NE(err.find("store.db"), std::string::npos) << err;
}

// Inside the header, after the first page, a page short of the end, and half of the last page
// (which only a full check of the file notices).
INSTANTIATE_TEST_SUITE_P(Cuts, TruncatedStore, testing::Values(60, 4096 + 100, -4096, -2048));

TEST(Store, UncreatableFolderLeavesAnUnavailableStoreThatRunsOnDefaults) {
    const QString base = TestProfile::makeDir("blocked");
    writeFile(base + "/file", "not a folder");
    // The parent is a regular file, so the folder can't be created.
    Store store(base + "/file/store");

    EXPECT_FALSE(store.available());
    EXPECT_FALSE(store.setInt(1, "k"));
    EXPECT_FALSE(store.setString("v", "k"));
    expectAbsentInEveryKind(store, "k");
    store.remove("k");

    Preferences prefs(store);
    // The set has nowhere to go, and the preference must not remember it either: get still gives
    // the default 7, not 3.
    prefs.danmakuCacheDay.set(3);
    EXPECT_EQ(prefs.danmakuCacheDay.get(), 7);
    EXPECT_EQ(prefs.host.get(), Preferences::kDefaultHost);
}

TEST(Store, UnreadableFileIsLeftAloneAndTheStoreIsUnavailable) {
    const QString dir = TestProfile::makeDir("store");
    ASSERT_TRUE(QDir().mkpath(storeFile(dir)));  // a folder where the file should be
    Store store(dir);
    EXPECT_FALSE(store.available());
    EXPECT_FALSE(store.setBool(true, "k"));
    // A path that can't be opened is not treated as damage, so nothing is renamed.
    EXPECT_TRUE(asideFiles(dir).isEmpty());
    EXPECT_TRUE(QFileInfo(storeFile(dir)).isDir());
}

TEST(Store, TwoStoresOnOneFolderWriteAtTheSameTimeWithoutFailing) {
    const QString dir = TestProfile::makeDir("store");
    constexpr int kWrites = 300;
    Store first(dir);
    Store second(dir);
    ASSERT_TRUE(first.available());
    ASSERT_TRUE(second.available());

    // One slot per thread, read after both joins, so the counters need no lock.
    int failures[2] = {0, 0};
    const auto writer = [&](Store& store, int who) {
        for (int i = 0; i < kWrites; ++i) {
            // A round counts as one failure at most: if the first write fails, the second is
            // skipped.
            if (!store.setInt(i, QString("w%1-%2").arg(who).arg(i)) || !store.setInt(i, "shared")) {
                ++failures[who];
            }
        }
    };
    // std::ref, because std::thread would otherwise try to copy the store.
    std::thread a(writer, std::ref(first), 0);
    std::thread b(writer, std::ref(second), 1);
    a.join();
    b.join();

    EXPECT_EQ(failures[0], 0);
    EXPECT_EQ(failures[1], 0);
    for (int i = 0; i < kWrites; ++i) {
        // Each store reads the keys the other one wrote, so commits must be visible across
        // connections.
        EXPECT_EQ(first.intValue(QString("w1-%1").arg(i)), i);
        EXPECT_EQ(second.intValue(QString("w0-%1").arg(i)), i);
    }
    // Whichever thread writes last, its final round stored 299.
    EXPECT_EQ(first.intValue("shared"), kWrites - 1);
}

// What a reader of the store relies on to keep values in memory: every write through the store
// is named, another connection's commit is noticed from the event loop, and reads are counted.
TEST(Store, SaysWhatWasWrittenAndWhenAnotherConnectionCommitted) {
    const QString dir = TestProfile::makeDir("store");
    Store first(dir);
    Store second(dir);
    QStringList written;
    int elsewhere = 0;
    QObject::connect(&first, &Store::written, [&written](const QString& key) { written.append(key); });
    QObject::connect(&first, &Store::changedElsewhere, [&elsewhere] { ++elsewhere; });

    EXPECT_TRUE(first.setInt(1, "a"));
    EXPECT_TRUE(first.setData("b", "b"));
    first.remove("a");
    first.remove("never stored");  // removes nothing: no change
    // The removal of "a" is named like a write, hence "a" twice.
    EXPECT_EQ(written, QStringList({"a", "b", "a"}));

    // The count is compared with a starting point; the read of the missing "a" counts as well as
    // the lookup of "b".
    const quint64 reads = first.readCount();
    EXPECT_EQ(first.intValue("a"), std::nullopt);
    EXPECT_TRUE(first.contains("b"));
    EXPECT_EQ(first.readCount(), reads + 2);

    // Its own writes are no change elsewhere; the other connection's commit is, once.
    EXPECT_TRUE(first.setInt(2, "own"));
    first.checkOtherWriters();
    EXPECT_EQ(elsewhere, 0);
    EXPECT_TRUE(second.setInt(3, "theirs"));
    first.checkOtherWriters();
    first.checkOtherWriters();
    EXPECT_EQ(elsewhere, 1);
    EXPECT_EQ(first.intValue("theirs"), 3);
    EXPECT_EQ(written, QStringList({"a", "b", "a", "own"}));  // the other connection's write is not named

    // Followed, nobody needs to look.
    first.watchOtherWriters();
    EXPECT_TRUE(second.setInt(4, "theirs"));
    // Nothing calls checkOtherWriters here; QTRY_COMPARE runs the event loop until the signal has
    // come or time is up.
    QTRY_COMPARE(elsewhere, 2);

    first.reopen();
    // Reopening itself reports a change, before reopen returns, since the file may hold anything
    // by then.
    EXPECT_EQ(elsewhere, 3);
    EXPECT_TRUE(second.setInt(5, "theirs"));
    QTRY_COMPARE(elsewhere, 4);  // still followed after reopening
}
