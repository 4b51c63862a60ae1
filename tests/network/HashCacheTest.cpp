// The file-hash cache against hostile files: refused before any property-list library sees
// them, moved aside with one line, and a write that must read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <functional>

#include "files/LocalFile.h"
#include "network/FileHashCache.h"
#include "network/HashCachePlist.h"
#include "storage/CacheManager.h"
#include "storage/LibraryStore.h"
#include "support/MemoryFiles.h"
#include "support/NativeNames.h"
#include "support/StderrCapture.h"
#include "support/TestProfile.h"

namespace {

// The macro must expand to a string literal, since it is joined to the folder name at compile
// time. A missing fixture would give empty bytes, which the parser accepts as an empty list, so
// the EXPECT is what brings it to light.
QByteArray fixture(const QString& name) {
    QFile file(QStringLiteral(TOVALU_FUZZ_CORPUS "/hash_cache_plist/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// Puts a list straight into the cache's place, past FileHashCache, so it can hold bytes that class
// would not write. The folder is made first because some cases have just removed it.
void writeCache(const QByteArray& bytes) {
    QDir().mkpath(CacheManager::cacheDirectory());
    QFile cache(FileHashCache::path());
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cache.write(bytes);
}

// The names of the lists that were refused. The part after the hyphen is left open, so callers
// count matches or take the first.
QStringList movedAside() {
    return QDir(CacheManager::cacheDirectory()).entryList({QStringLiteral("fileHash.plist.corrupt-*")});
}

// What the call wrote to the standard error, line by line.
template <class Call>
QStringList stderrLines(Call call) {
    // Empty parts are skipped so that the newline at the end does not count as a line of its own.
    return QString::fromLocal8Bit(tovalu::test::stderrOf(call)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A real file: an entry is trusted only while its file is there and unchanged.
QUrl videoFile(const QString& name, const QByteArray& content = "video bytes") {
    const QString folder = tovalu::test::TestProfile::root() + QStringLiteral("/work/videos");
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + name);
    // An existing file is left alone, so the content argument matters only on the first call for a
    // name. Writing it again would change its modification time, and hashes stored for it would no
    // longer be trusted.
    if (!file.exists()) {
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    return QUrl::fromLocalFile(file.fileName());
}

// Gives the same unchanged file at each call, so a hash stored through one call can be found
// through the next.
QUrl video() {
    return videoFile(QStringLiteral("episode 1.mkv"));
}

const QString kHash = QStringLiteral("92eb5ffee6ae2fec3ad71c777531578f");

}  // namespace

TEST(HashCacheTest, HostileFilesAreMovedAsideAndTheCacheStartsAfresh) {
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        // Each of these aborted the process inside the property-list library, or stored a hash
        // that could not be read back.
        {"binary list, NUL in a UTF-16 key", fixture("plist-nul-key.bplist")},
        {"binary list, NUL in a hash", fixture("plist-nul-hash.bplist")},
        {"binary list, a key twice", fixture("plist-dupkey.bplist")},
        {"not XML", QByteArray("not a property list at all \x01\x02")},
        {"an array at the top", "<?xml version=\"1.0\"?><plist><array><string>x</string></array></plist>"},
        {"an entry that is a string", fixture("flat.plist")},
        {"a field that is a number",
         "<plist><dict><key>k</key><dict><key>hash</key><integer>1</integer>"
         "</dict></dict></plist>"},
        {"a key without a value", "<plist><dict><key>k</key></dict></plist>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears lists moved aside by the case before, so the counts below start from zero.
        QDir(CacheManager::cacheDirectory()).removeRecursively();
        writeCache(c.bytes);
        // A file of its own per case: the library outlives the lists.
        const QUrl url = videoFile(QString::fromUtf8(c.name) + QStringLiteral(".mkv"));
        // The lookup itself opens the bad list, refuses it and reports it; the caller sees no more
        // than a missing hash.
        const QStringList lines =
            stderrLines([&] { EXPECT_FALSE(FileHashCache(LibraryStore::shared()).hashForUrl(url)); });
        ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.first().startsWith("FileHashCache: ")) << lines.first().toStdString();
        ASSERT_EQ(movedAside().size(), 1);
        QFile aside(CacheManager::cacheDirectory() + "/" + movedAside().first());
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), c.bytes);  // kept as it was
        // The list was moved, not copied. Had it stayed, the next cache object would meet it
        // again.
        EXPECT_FALSE(QFile::exists(FileHashCache::path()));

        // Each call builds a new FileHashCache, so the hash has to come back from what was stored,
        // not from a member of the object that stored it.
        EXPECT_FALSE(FileHashCache(LibraryStore::shared()).storeHash(url, kHash));
        EXPECT_EQ(FileHashCache(LibraryStore::shared()).hashForUrl(url), kHash);
        // Still one: after the move there is no list left to refuse.
        EXPECT_EQ(movedAside().size(), 1);
    }
}

TEST(HashCacheTest, AWrittenCacheReadsBackWithEveryEntry) {
    // The name mixes non-ASCII text with characters that XML must escape, so a key that is not
    // carried over exactly would miss on lookup.
    const QUrl other = videoFile(QStringLiteral("第2话 & <more>.mkv"));
    ASSERT_FALSE(FileHashCache(LibraryStore::shared()).storeHash(video(), kHash));
    // The hash is stored as plain text and not checked for hex digits; this one has markup and
    // quotes that must come back unchanged.
    ASSERT_FALSE(FileHashCache(LibraryStore::shared())
                     .storeHash(other, QStringLiteral("hash with <xml> & \"quotes\"")));
    EXPECT_EQ(FileHashCache(LibraryStore::shared()).hashForUrl(video()), kHash);
    EXPECT_EQ(FileHashCache(LibraryStore::shared()).hashForUrl(other),
              QStringLiteral("hash with <xml> & \"quotes\""));
    EXPECT_TRUE(movedAside().isEmpty());
}

TEST(HashCacheTest, AHashThatDoesNotReadBackIsAFailedWrite) {
    // The NUL is added as a QChar because one inside the literal would not make the intent
    // visible, and the text around it shows whether the value is cut short.
    const QString withNul = QStringLiteral("abc") + QChar(0) + QStringLiteral("def");
    const std::optional<Error> error = FileHashCache(LibraryStore::shared()).storeHash(video(), withNul);
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->description().isEmpty());
    // Leaves open whether there is no hash or another one; it only rules out that the refused
    // value is served.
    EXPECT_NE(FileHashCache(LibraryStore::shared()).hashForUrl(video()), withNul);
}

// Calls the parser directly on bytes, with no file and no library, to fix which shapes it takes.
// Empty input and an entry without fields pass; a wrong root, stray text or a value of another
// type refuses the whole list.
TEST(HashCacheTest, TheReaderTakesOnlyDictionariesOfStrings) {
    const struct {
        const char* name;
        QByteArray bytes;
        bool accepted;
        // Counts the keys of the outer dictionary, so a key given twice makes 1. Not looked at
        // when the list is refused.
        int entries;
    } cases[] = {
        {"as written", fixture("written.plist"), true, 2},
        {"empty file", "", true, 0},
        {"empty dictionary", "<plist><dict/></plist>", true, 0},
        {"comments between elements",
         "<plist><!-- c --><dict><key>k</key><!-- c --><dict><key>hash</key>"
         "<string>h</string></dict></dict></plist>",
         true, 1},
        {"a key twice: the last counts", "<plist><dict><key>k</key><dict/><key>k</key><dict/></dict></plist>",
         true, 1},
        {"two dictionaries", "<plist><dict/><dict/></plist>", false, 0},
        {"another root", "<dict/>", false, 0},
        {"nested dictionary in a field",
         "<plist><dict><key>k</key><dict><key>h</key><dict/></dict></dict></plist>", false, 0},
        {"text between pairs", "<plist><dict>x<key>k</key><dict/></dict></plist>", false, 0},
        {"binary", "bplist00\x01\x02", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<HashCachePlist::Entries> parsed = HashCachePlist::parse(c.bytes);
        // Has to stop the test on a mismatch, because the branches below read value() or error()
        // by what the table expects, not by what came back.
        ASSERT_EQ(parsed.ok(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(static_cast<int>(parsed.value().size()), c.entries);
        } else {
            EXPECT_EQ(parsed.error().domain(), HashCachePlist::errorDomain);
            EXPECT_FALSE(parsed.error().description().isEmpty());
        }
    }
}

TEST(HashCacheTest, AnEntryIsTrustedOnlyWhileItsFileIsUnchanged) {
    // A full hour back, so the time differs from that of a file just written even where the file
    // system keeps coarse times.
    const QDateTime earlier = QDateTime::currentDateTimeUtc().addSecs(-3600);
    const struct {
        const char* name;
        // Runs between storing and looking up. A failed ASSERT inside leaves only the lambda, but
        // still fails the test.
        std::function<void(const QString& path)> change;
        bool trusted;
    } cases[] = {
        // The usual case: the same file opened again is not read again.
        {"unchanged", [](const QString&) {}, true},
        // A fixed or re-encoded file under the same name is another file.
        {"grown",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::Append));
             // The size goes from 11 to 15 bytes, so the stamp stored with the hash no longer
             // fits.
             file.write("more");
         },
         false},
        // Same size, rewritten in place: only the time tells.
        {"modified",
         [earlier](const QString& path) {
             QFile file(path);
             // ReadWrite does not truncate, so the 11 bytes stay and only the time set below
             // differs from the stamp.
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.setFileTime(earlier, QFileDevice::FileModificationTime));
         },
         false},
        {"removed", [](const QString& path) { ASSERT_TRUE(QFile::remove(path)); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(CacheManager::cacheDirectory()).removeRecursively();
        const QUrl url = videoFile(QString::fromUtf8(c.name) + QStringLiteral(".mkv"));
        ASSERT_FALSE(FileHashCache(LibraryStore::shared()).storeHash(url, kHash));
        c.change(url.toLocalFile());
        // The entry is still stored in the untrusted cases; the lookup compares its stamp with the
        // file as it is now and gives no hash if they differ or the file is gone.
        EXPECT_EQ(FileHashCache(LibraryStore::shared()).hashForUrl(url),
                  c.trusted ? std::optional<QString>(kHash) : std::nullopt);
    }
}

TEST(HashCacheTest, EntriesWithoutTheFilesStampAreNotTrusted) {
    const QUrl url = video();
    // As an older build wrote it: the hash alone.
    writeCache(
        HashCachePlist::serialize({{FileHashCache::keyForUrl(url), {{QStringLiteral("hash"), kHash}}}}));
    // Without a stamp there is nothing to compare with the file, so the hash is held back even
    // though the file never changed.
    EXPECT_FALSE(FileHashCache(LibraryStore::shared()).hashForUrl(url));
    // A stamp taken before the file changed (it changed while it was being read).
    const std::optional<SourceStamp> before = SourceStamp::of(url.toLocalFile());
    ASSERT_TRUE(before);
    // Storing succeeds with a stamp that does not fit; the mismatch shows only on lookup, where 12
    // bytes are noted and the file has 11.
    ASSERT_FALSE(FileHashCache(LibraryStore::shared())
                     .storeHash(url, kHash, SourceStamp{before->size + 1, before->modifiedMSecs}));
    EXPECT_FALSE(FileHashCache(LibraryStore::shared()).hashForUrl(url));
    // The right stamp replaces the wrong one under the same key, and the hash is trusted again.
    ASSERT_FALSE(FileHashCache(LibraryStore::shared()).storeHash(url, kHash, before));
    EXPECT_EQ(FileHashCache(LibraryStore::shared()).hashForUrl(url), kHash);
    EXPECT_TRUE(movedAside().isEmpty());
}

TEST(HashCacheTest, TheOldListIsBroughtInOnceAndKept) {
    const QUrl url = video();
    // This file does not exist, so its entry can be checked only in the library, not through a
    // lookup.
    const QUrl gone = QUrl::fromLocalFile(QStringLiteral("/nowhere/第3话.mkv"));
    const std::optional<SourceStamp> stamp = SourceStamp::of(url.toLocalFile());
    ASSERT_TRUE(stamp);
    // As the previous release wrote it, stamps as decimal text.
    const QByteArray old = HashCachePlist::serialize({{FileHashCache::keyForUrl(url),
                                                       {{"hash", kHash},
                                                        {"size", QString::number(stamp->size)},
                                                        {"modified", QString::number(stamp->modifiedMSecs)}}},
                                                      {FileHashCache::keyForUrl(gone), {{"hash", "ffff"}}}});
    writeCache(old);
    // The lookup brings the list in first and then answers. The hash is trusted because the size
    // and time, read back from decimal text, equal the file's present stamp.
    EXPECT_EQ(FileHashCache(LibraryStore::shared()).hashForUrl(url), kHash);
    // The list is renamed once it is in. If it stayed under its own name, it would be brought in
    // again and could overwrite newer hashes.
    EXPECT_FALSE(QFile::exists(FileHashCache::path()));
    QFile kept(FileHashCache::path() + ".imported");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), old);
    // The entry without a stamp came in too, still untrusted.
    const auto record = LibraryStore::shared().hashRecord(FileHashCache::keyForUrl(gone));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->hash, "ffff");
    EXPECT_FALSE(record->stamp);
    EXPECT_TRUE(movedAside().isEmpty());

    // A list the previous release wrote again later is newer than the library.
    writeCache(HashCachePlist::serialize({{FileHashCache::keyForUrl(url),
                                           {{"hash", "1234"},
                                            {"size", QString::number(stamp->size)},
                                            {"modified", QString::number(stamp->modifiedMSecs)}}}}));
    // The list wins over the library here: 1234 replaces the hash brought in before under the same
    // key.
    EXPECT_EQ(FileHashCache(LibraryStore::shared()).hashForUrl(url), "1234");
    // The second list gets a number, so the one kept from the first import is not overwritten.
    EXPECT_TRUE(QFile::exists(FileHashCache::path() + ".imported-2"));
}

TEST(HashCacheTest, AnUnreadableOldListStaysWithOneLineAndTheCacheWorks) {
    // A folder under the list's name cannot be read as a file, even by root.
    ASSERT_TRUE(QDir().mkpath(FileHashCache::path()));
    // Three cache objects meet the same unreadable list, yet one line is expected in all, so the
    // report cannot be tied to a single object.
    const QStringList lines = stderrLines([] {
        EXPECT_FALSE(FileHashCache(LibraryStore::shared()).storeHash(video(), kHash));
        EXPECT_EQ(FileHashCache(LibraryStore::shared()).hashForUrl(video()), kHash);
        EXPECT_EQ(FileHashCache(LibraryStore::shared()).hashForUrl(video()), kHash);
    });
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.first().startsWith("FileHashCache: cannot read ")) << lines.first().toStdString();
    // Unlike a list with bad content, one that cannot be read is not moved aside.
    EXPECT_TRUE(QFileInfo(FileHashCache::path()).isDir());
}

TEST(HashCacheTest, EntriesFollowTheStampTheFileGivesWhateverItsSource) {
    // A name that is not UTF-8 is stamped from its bytes like any other; a source with an
    // entity tag is trusted while the tag holds, and its tag is kept in the list.
    const QUrl notUtf8 =
        tovalu::test::writeNativeFile(tovalu::test::TestProfile::makeDir(QStringLiteral("bytes")),
                                      tovalu::test::kNotUtf8Stem + ".mkv", "video bytes");
    ASSERT_FALSE(notUtf8.isEmpty());
    ASSERT_FALSE(FileHashCache(LibraryStore::shared()).storeHash(notUtf8, kHash));
    EXPECT_EQ(FileHashCache(LibraryStore::shared()).hashForUrl(notUtf8), kHash);
    // The same file through the other overload: the first pair goes by URL, this one by the file
    // object, which gives its own stamp.
    ASSERT_FALSE(FileHashCache(LibraryStore::shared()).storeHash(*LocalFile::make(notUtf8), kHash));
    EXPECT_EQ(FileHashCache(LibraryStore::shared()).hashFor(*LocalFile::make(notUtf8)), kHash);

    tovalu::test::MemoryFileManager memory;
    memory.put("/ep.mkv", "video bytes");
    const FileRef tagged = memory.fileWithUrl(tovalu::test::MemoryFileManager::url("/ep.mkv"));
    // Nothing on disk stands behind this file, so its stamp comes from the file object; a path
    // could not supply one.
    ASSERT_FALSE(FileHashCache(LibraryStore::shared()).storeHash(*tagged, kHash));
    EXPECT_EQ(FileHashCache(LibraryStore::shared()).hashFor(*tagged), kHash);
    // Same size, same (absent) time, new content: only the tag tells.
    memory.put("/ep.mkv", "video bytes");
    // The bytes put are the same as before. The new tag alone is enough to void the entry, though
    // size and content still match.
    EXPECT_FALSE(FileHashCache(LibraryStore::shared()).hashFor(*tagged));
    EXPECT_TRUE(movedAside().isEmpty());
}
