// A profile the previous release left behind: its hash list, watch history and match choices
// written in the formats and places that release used, brought into the library on the first
// start and kept as backups.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QVariantMap>
#include <algorithm>

#include "network/FileHashCache.h"
#include "network/HashCachePlist.h"
#include "storage/CacheManager.h"
#include "storage/HistoryManager.h"
#include "storage/LibrarySchema.h"
#include "storage/LibraryStore.h"
#include "storage/MatchChoices.h"
#include "storage/Store.h"
#include "support/TestProfile.h"

namespace {

// Nothing here computes this from the video's bytes, so when hashForUrl returns it, it can only
// have come from the old list or from storeHash.
const QString kHash = QStringLiteral("92eb5ffee6ae2fec3ad71c777531578f");
const QString kChoiceHash = QStringLiteral("0123456789abcdef0123456789abcdef");

// Uses EXPECT rather than ASSERT because ASSERT can't return from a function with a result. The
// file closes when the function returns, so its bytes are on disk before a caller takes its size
// and modification time.
QUrl videoFile() {
    const QString path = tovalu::test::TestProfile::makeDir("videos") + QStringLiteral("/第1话.mkv");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("video bytes");
    return QUrl::fromLocalFile(path);
}

// The video must already be in its final state: the entry records its size and modification time,
// and a later write would leave the stamp out of date. Both numbers are stored as strings. A
// failed ASSERT leaves only this helper, and the test goes on.
void writeOldHashList(const QUrl& video) {
    const std::optional<SourceStamp> stamp = SourceStamp::of(video.toLocalFile());
    ASSERT_TRUE(stamp);
    QDir().mkpath(CacheManager::cacheDirectory());
    QFile file(FileHashCache::path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(HashCachePlist::serialize({{FileHashCache::keyForUrl(video),
                                           {{"hash", kHash},
                                            {"size", QString::number(stamp->size)},
                                            {"modified", QString::number(stamp->modifiedMSecs)}}}}));
}

// Calling sync writes the value out before the history is first asked for.
void writeOldHistory(const QVariant& value) {
    QSettings settings("Tovalu", "Tovalu");
    settings.setValue(HistoryManager::storeKey, value);
    settings.sync();
}

// Reads the version through a read-only connection of its own, so the check can neither create nor
// alter the library. The result is -1 when the file can't be opened.
int libraryVersion() {
    sqlite3* db = nullptr;
    int version = -1;
    const QByteArray path = QFile::encodeName(LibraryStore::shared().path());
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        version = LibrarySchema::version(db);
    }
    // Needed after a failed open as well, since SQLite usually hands back a handle even then;
    // closing null does nothing.
    sqlite3_close(db);
    return version;
}

}  // namespace

// All the old data has to be in place before LibraryStore is first used, because the first start
// is what brings it in. The first half checks the imported values and the backups, the second that
// a reopened library keeps later changes.
TEST(ProfileImport, TheFirstStartBringsInEveryOldFileOnceAndKeepsThem) {
    const QUrl video = videoFile();
    writeOldHashList(video);
    // One value is a double and the other an integer, and both must come out as doubles: 1 is
    // expected back as 1.0.
    const QVariantMap oldHistory{{"1005", 0.5}, {"2001", 1}};
    writeOldHistory(oldHistory);
    const MatchChoice chosen = MatchChoice::episode(1005, "星屑旅人", "第5话 旧站台");
    ASSERT_TRUE(Store::shared().setData(chosen.toJson(), MatchChoices::storeKey(kChoiceHash)));
    // A second choice of the other kind, so that an episode and a refusal of danmaku are both
    // carried over.
    ASSERT_TRUE(Store::shared().setData(MatchChoice::noDanmaku().toJson(), MatchChoices::storeKey(kHash)));

    EXPECT_EQ(FileHashCache(LibraryStore::shared()).hashForUrl(video), kHash);
    EXPECT_EQ(HistoryManager::shared().storeObject(), (QHash<QString, double>{{"1005", 0.5}, {"2001", 1.0}}));
    EXPECT_EQ(MatchChoices::shared().choiceFor(kChoiceHash), chosen);
    EXPECT_EQ(MatchChoices::shared().choiceFor(kHash), MatchChoice::noDanmaku());
    EXPECT_EQ(libraryVersion(), LibrarySchema::kCurrentVersion);

    // Each old file is kept under a name of its own, and nothing was taken for damaged.
    EXPECT_FALSE(QFile::exists(FileHashCache::path()));
    // The backup keeps the full old name and adds a suffix, unlike a damaged list, which gets
    // ".corrupt-" and more.
    EXPECT_TRUE(QFile::exists(FileHashCache::path() + ".imported"));
    QSettings settings("Tovalu", "Tovalu");
    EXPECT_FALSE(settings.contains(HistoryManager::storeKey));
    EXPECT_EQ(settings.value(HistoryManager::storeKey + ".imported").toMap(), oldHistory);
    // The slash matters: "matchChoice.imported/" has a dot where this prefix has its slash, so the
    // backups aren't counted.
    EXPECT_TRUE(Store::shared().keysWithPrefix("matchChoice/").isEmpty());
    EXPECT_EQ(Store::shared().dataValue("matchChoice.imported/" + kChoiceHash), chosen.toJson());
    EXPECT_TRUE(QDir(CacheManager::cacheDirectory()).entryList({"*corrupt*"}).isEmpty());

    // The next start reads the library alone, with what was changed since.
    HistoryManager::shared().saveWatchTime("1005", 0.75);
    // Both changes touch entries whose backups still hold the old values, 0.5 and the chosen
    // episode. A second import would bring those back, and the checks after the reopening would
    // fail.
    MatchChoices::shared().forget(kChoiceHash);
    LibraryStore::shared().reopen();
    HistoryManager::shared().reload();
    EXPECT_EQ(HistoryManager::shared().storeObject().value("1005"), 0.75);
    EXPECT_EQ(MatchChoices::shared().choiceFor(kChoiceHash), std::nullopt);
    EXPECT_EQ(FileHashCache(LibraryStore::shared()).hashForUrl(video), kHash);
}

TEST(ProfileImport, ADamagedOldFileIsMovedAsideAndTheRestComesIn) {
    const QUrl video = videoFile();
    QDir().mkpath(CacheManager::cacheDirectory());
    {
        // The inner block closes the file, so the whole text is on disk before the cache looks for
        // it.
        QFile list(FileHashCache::path());
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        // The tags are balanced, but the key has no value after it, so the damage lies in the
        // structure and not in a text cut short.
        list.write("<plist><dict><key>k</key></dict></plist>");
    }
    writeOldHistory(QVariantMap{{"1005", 0.5}});
    const MatchChoice chosen = MatchChoice::episode(7, "Show", "7");
    ASSERT_TRUE(Store::shared().setData(chosen.toJson(), MatchChoices::storeKey(kChoiceHash)));

    testing::internal::CaptureStderr();
    EXPECT_FALSE(FileHashCache(LibraryStore::shared()).hashForUrl(video));
    const std::string err = testing::internal::GetCapturedStderr();
    // Exactly one line may be printed: the damage is reported, but not repeated, and the other
    // imports add nothing.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("is not a hash cache"), std::string::npos) << err;
    EXPECT_EQ(QDir(CacheManager::cacheDirectory()).entryList({"fileHash.plist.corrupt-*"}).size(), 1);

    EXPECT_EQ(HistoryManager::shared().storeObject().value("1005"), 0.5);
    EXPECT_EQ(MatchChoices::shared().choiceFor(kChoiceHash), chosen);
    // The cache starts afresh in the library.
    EXPECT_FALSE(FileHashCache(LibraryStore::shared()).storeHash(video, kHash));
    // The false result of storeHash means that nothing went wrong; reading the hash back through a
    // new cache object shows that it reached the library.
    EXPECT_EQ(FileHashCache(LibraryStore::shared()).hashForUrl(video), kHash);
}
