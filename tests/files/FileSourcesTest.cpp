// Files whatever keeps their bytes: the local kind, and an in-memory kind registered for its
// own scheme, read only through File and its manager.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QIODevice>
#include <cerrno>

#include "FilesFixture.h"
#include "files/FileHasher.h"
#include "files/FileManagers.h"
#include "files/LocalFile.h"
#include "files/LocalFileManager.h"
#include "support/MemoryFiles.h"
#include "support/NativeNames.h"
#include "support/SpecialFiles.h"
#include "support/TestProfile.h"

using namespace files_test;
using namespace tovalu::test;

namespace {

// Gives the lower-case hex text that toHex makes, so it can be compared directly with the QString
// in the result of FileHasher::hash.
QString md5(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// More than the hashed part, with a tail that must not count.
QByteArray longContent() {
    // Every 4093rd byte is overwritten with its offset modulo 251, so the filler is not uniform:
    // offset 0 gets 0, 4093 gets 77, 8186 gets 154. A reader that shifts or drops a block
    // therefore ends up with other bytes and another hash.
    QByteArray bytes(FileHasher::kHashedLength + 3000, 'a');
    for (qint64 i = 0; i < bytes.size(); i += 4093) {
        bytes[i] = static_cast<char>(i % 251);
    }
    return bytes;
}

// Turns the callback into a return value. This works only while companions() calls back before it
// returns: the lambda writes to a local by reference, and an empty optional means that no answer
// had come by then.
std::optional<Result<FileList>> companionsOf(const File& media, CompanionKind kind) {
    std::optional<Result<FileList>> found;
    media.companions(kind, [&](const Result<FileList>& result) { found = result; });
    return found;
}

}  // namespace

TEST(FileSources, ALocalFileGivesItsBytesStampAndAddress) {
    const QString dir = TestProfile::makeDir(QStringLiteral("local"));
    const QByteArray content = longContent();
    const QString path = writeFile(dir + "/ep.mkv", content);
    writeFile(dir + "/ep.xml", "<i/>");
    writeFile(dir + "/ep.ass", "x");

    const FileRef file = FileManagers::fileWithUrl(QUrl::fromLocalFile(path));
    ASSERT_TRUE(file);
    // Compares addresses, not contents: the file must refer to the one shared manager.
    EXPECT_EQ(&file->fileManager(), &LocalFileManager::shared());
    Result<std::unique_ptr<QIODevice>> device = file->open();
    ASSERT_TRUE(device);
    EXPECT_FALSE(device.value()->isSequential());
    // Seeking past the hashed part and reading the rest must give exactly the 3000 bytes of the
    // tail, which shows that a local device has random access.
    ASSERT_TRUE(device.value()->seek(FileHasher::kHashedLength));
    EXPECT_EQ(device.value()->readAll(), content.mid(FileHasher::kHashedLength));
    EXPECT_EQ(file->readBytes(5).value(), content.left(5));

    // The same stamp as the one hashes and copies were recorded with before files gave it.
    EXPECT_EQ(file->stamp(), SourceStamp::of(path));
    EXPECT_TRUE(file->exists());
    EXPECT_EQ(file->playAddress(), file->url());
    // The expected hash covers the first kHashedLength bytes only. Hashing the whole file would
    // take in the 3000 extra bytes and fail here.
    EXPECT_EQ(FileHasher::hash(*file).value(), md5(content.left(FileHasher::kHashedLength)));
    // Both companions share the stem "ep", so the requested kind alone decides which of the two
    // comes back.
    EXPECT_EQ(names(companionsOf(*file, CompanionKind::danmaku)->value()), QStringList{"ep.xml"});
    EXPECT_EQ(names(companionsOf(*file, CompanionKind::subtitle)->value()), QStringList{"ep.ass"});

    // A LocalFile can be built for a path where nothing exists. The absence shows up later, as an
    // empty stamp and a failed open.
    const LocalFile gone(QUrl::fromLocalFile(dir + "/gone.mkv"));
    EXPECT_FALSE(gone.exists());
    EXPECT_FALSE(gone.stamp());
    EXPECT_FALSE(gone.open());
    // Nobody serves the scheme: no file at all.
    EXPECT_FALSE(FileManagers::fileWithUrl(QUrl("nowhere:/ep.mkv")));
}

TEST(FileSources, ALocalOpenRefusesSpecialFilesWithoutWaiting) {
    const QString dir = TestProfile::makeDir(QStringLiteral("special"));
    int n = 0;
    for (const SpecialCase& row : kSpecialCases) {
        SCOPED_TRACE(row.name);
        // The counter gives each row a path of its own, special1.mkv, special2.mkv and so on. All
        // end in .mkv, so the refusal has to come from what the path is and not from its name.
        const QString path = dir + QStringLiteral("/special%1.mkv").arg(++n);
        ASSERT_TRUE(makeSpecialFile(row.kind, path));
        const LocalFile file(QUrl::fromLocalFile(path));
        const Result<std::unique_ptr<QIODevice>> device = file.open();
        ASSERT_FALSE(device);
        // A folder is told apart by EISDIR, while every other kind in the table shares EINVAL.
        EXPECT_EQ(device.error().code(), row.kind == SpecialKind::folder ? EISDIR : EINVAL);
        EXPECT_FALSE(file.stamp());
        // The hasher reports the failed open under its own domain, so its callers have one domain
        // to check.
        EXPECT_EQ(FileHasher::hash(file).error().domain(), FileHasher::errorDomain);
    }
}

TEST(FileSources, ANameThatIsNotUtf8IsStampedReadAndHasItsCompanions) {
    const QString dir = TestProfile::makeDir(QStringLiteral("bytes"));
    const QUrl video = writeNativeFile(dir, kNotUtf8Stem + ".mkv", "video bytes");
    const QUrl danmaku = writeNativeFile(dir, kNotUtf8Stem + ".xml", "<i/>");
    ASSERT_FALSE(video.isEmpty());
    ASSERT_FALSE(danmaku.isEmpty());
    const LocalFile file(video);
    ASSERT_TRUE(file.stamp());
    // "video bytes" is 5 + 1 + 5 = 11 bytes long.
    EXPECT_EQ(file.stamp()->size, 11);
    EXPECT_EQ(file.readBytes().value(), QByteArray("video bytes"));
    EXPECT_EQ(FileHasher::hash(file).value(), md5("video bytes"));
    const auto found = companionsOf(file, CompanionKind::danmaku);
    // Two layers are checked: the outer optional says that the callback ran, the inner result that
    // the lookup succeeded. Both must hold before value() is used below.
    ASSERT_TRUE(found && *found);
    ASSERT_EQ(found->value().size(), 1u);
    // The companion has to come back under the very URL it was written to, so the odd bytes of its
    // name must survive the folder listing.
    EXPECT_EQ(found->value()[0]->url(), danmaku);
    EXPECT_EQ(found->value()[0]->readBytes().value(), QByteArray("<i/>"));
}

TEST(FileSources, AnotherSchemeIsServedByItsOwnManager) {
    // Creating the manager is all it takes for its scheme to be found by FileManagers, so it must
    // exist before the lookup below and stay alive while the file is used.
    auto memory = std::make_unique<MemoryFileManager>();
    const QByteArray content = longContent();
    memory->put("/shows/ep.mkv", content);
    memory->put("/shows/ep.xml", "<i/>");
    memory->put("/shows/ep.ass", "x");
    memory->put("/shows/other.xml", "<i/>");

    const FileRef file = FileManagers::fileWithUrl(MemoryFileManager::url("/shows/ep.mkv"));
    ASSERT_TRUE(file);
    EXPECT_EQ(&file->fileManager(), memory.get());
    EXPECT_TRUE(file->open().value()->isSequential());
    // Read front to back only, and still the same hash as the same bytes on a disk.
    EXPECT_EQ(FileHasher::hash(*file).value(), md5(content.left(FileHasher::kHashedLength)));
    EXPECT_EQ(file->playAddress(), QUrl("imem:///shows/ep.mkv"));
    // other.xml lies in the same folder but has another stem, so the first danmaku companion must
    // be ep.xml.
    EXPECT_EQ(companionsOf(*file, CompanionKind::danmaku)->value().at(0)->url(),
              MemoryFileManager::url("/shows/ep.xml"));
    EXPECT_EQ(companionsOf(*file, CompanionKind::subtitle)->value().size(), 1u);

    // The entity tag is the stamp: new bytes, a new stamp even at the same size.
    const std::optional<SourceStamp> before = file->stamp();
    ASSERT_TRUE(before && !before->tag.isEmpty());
    // The same bytes are stored again on purpose: size and content are equal, so only the tag can
    // make the two stamps differ.
    memory->put("/shows/ep.mkv", content);
    EXPECT_NE(file->stamp(), before);

    memory->remove("/shows/ep.mkv");
    EXPECT_FALSE(file->exists());
    const Result<QString> lost = FileHasher::hash(*file);
    ASSERT_FALSE(lost);
    EXPECT_EQ(lost.error().domain(), FileHasher::errorDomain);
    // The domain is the hasher's, but the code is still the one the memory manager gave, so the
    // cause is not lost on the way.
    EXPECT_EQ(lost.error().code(), MemoryFileManager::kMissing);

    // Destroying the manager also ends the lookup for its scheme. The file obtained earlier is not
    // used after this point.
    memory.reset();
    EXPECT_FALSE(FileManagers::managerFor(MemoryFileManager::url("/shows/ep.mkv")));
}
