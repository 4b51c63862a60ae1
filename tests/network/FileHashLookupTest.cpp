/*
 * Checks where a hash lookup gets its answer: from the cache while fastMatch is on, from the
 * file's bytes when it is off or nothing is cached, and that a failed read leaves no entry.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>

#include "files/LocalFile.h"
#include "network/FileHashCache.h"
#include "network/FileHashLookup.h"
#include "storage/Preferences.h"
#include "support/TestProfile.h"

using tovalu::test::TestProfile;

namespace {

FileRef writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = TestProfile::makeDir("videos") + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closed here so that the bytes are on disk before the lookup opens the path.
    file.close();
    return LocalFile::make(QUrl::fromLocalFile(path));
}

QString md5(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

}  // namespace

TEST(FileHashLookupTest, TheCacheAnswersWithFastMatchAndIsFilledByARead) {
    const QByteArray bytes("episode bytes");
    const FileRef file = writeFile("episode.mkv", bytes);

    // Unknown file: read, and the hash is kept.
    const Result<QString> read = FileHashLookup::hashForFile(*file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read.value(), md5(bytes));
    EXPECT_EQ(FileHashCache::hashForUrl(file->url()), md5(bytes));

    // A cached hash is taken without reading: a stale entry shows it.
    ASSERT_FALSE(FileHashCache::storeHash(file->url(), "0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(FileHashLookup::hashForFile(*file).value(), "0123456789abcdef0123456789abcdef");

    // Without fastMatch the file is read again and the entry corrected, as a match would.
    Preferences::shared().fastMatch.set(false);
    EXPECT_EQ(FileHashLookup::hashForFile(*file).value(), md5(bytes));
    EXPECT_EQ(FileHashCache::hashForUrl(file->url()), md5(bytes));
}

TEST(FileHashLookupTest, AFileThatCannotBeReadGivesItsErrorAndCachesNothing) {
    const FileRef file = LocalFile::make(QUrl::fromLocalFile(TestProfile::makeDir("none") + "/missing.mkv"));
    const Result<QString> hash = FileHashLookup::hashForFile(*file);
    ASSERT_FALSE(hash);
    EXPECT_FALSE(hash.error().description().isEmpty());
    // An entry here would let a later lookup answer for a file that was never read.
    EXPECT_FALSE(FileHashCache::hashForUrl(file->url()));
}
