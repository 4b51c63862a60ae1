/*
 * Runs the subtitle lookup and the copy into the cache through the shared SubtitleManager, on real
 * files in test folders and on files held in memory. The fixture listens to the log, so a case can
 * check the result given to the completion together with the log record behind it. Completions
 * write to locals by reference and the results are asserted right after the call, so these cases
 * need the completion to run before the call returns. Where a copy should lie is worked out apart
 * from the manager, from the source's URL.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "files/LocalFile.h"
#include "media/SubtitleManager.h"
#include "storage/CacheManager.h"
#include "support/MemoryFiles.h"
#include "support/NativeNames.h"
#include "support/OmkLog.h"
#include "support/TestProfile.h"
#include "support/TvlCategory.h"

using namespace tovalu::test;

namespace {

// An ASSERT returns only from the function it stands in, so a failed open marks the test as failed
// but the caller goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes may stay in QFile's buffer until the destructor closes the file at the end of this
    // function; callers can read the whole file only after that.
    file.write(bytes);
}

FileRef fileAt(const QString& path) {
    return LocalFile::make(QUrl::fromLocalFile(path));
}

// The copy's name is a digest of the fully encoded URL, so files of the same name in two folders
// get two copies. Change the encoding here and the path no longer matches the one the manager
// uses.
QString cachePathFor(const FileRef& file) {
    return CacheManager::cacheDirectory() + QLatin1Char('/') +
           *TvlCategory::md5String(file->url().toString(QUrl::FullyEncoded));
}

class SubtitleManagerTest : public testing::Test {
protected:
    // The observer captures this fixture, so it must be taken off in TearDown: a line logged later
    // would write into a destroyed vector.
    void SetUp() override {
        OmkLogHelper::setObserver([this](const OmkLogLine& line) { lines.push_back(line); });
    }
    void TearDown() override { OmkLogHelper::setObserver({}); }

    // Checks the record at one index. Messages are compared by their start because some end in
    // text that varies. The line argument is the number carried in the log record, which tells the
    // log calls apart: 54 and 57 for a lookup that worked or failed, 28, 32, 36 and 41 for the
    // outcomes of a download.
    void expectLine(size_t at, const QString& messageStart, int line, const QString& function) {
        ASSERT_LT(at, lines.size());
        EXPECT_EQ(lines[at].module, QStringLiteral("Subtitle"));
        EXPECT_TRUE(lines[at].message.startsWith(messageStart)) << lines[at].message.toStdString();
        EXPECT_EQ(lines[at].fileName, QStringLiteral("Share/RarivOdaru/SubtitleManager"));
        EXPECT_EQ(lines[at].line, line);
        EXPECT_EQ(lines[at].funcName, function);
    }

    // Function names as the log records carry them, with argument labels, not as C++ spells them.
    const QString find = QStringLiteral("findCustomSubtitleWithMedia(_:completion:)");
    const QString down = QStringLiteral("downCustomSubtitle(_:completion:)");
    // Records in the order they were logged. Each test gets a new fixture, so the list starts
    // empty and its size counts that test's lines only.
    std::vector<OmkLogLine> lines;
};

TEST_F(SubtitleManagerTest, FindsTheSubtitlesNamedAfterTheMedia) {
    const QString dir = TestProfile::makeDir(QStringLiteral("show"));
    for (const char* name : {"Show 01.mkv", "Show 01.ass", "Show 01.chs.srt", "Show 02.ass", "notes.txt"}) {
        writeFile(dir + QLatin1Char('/') + QLatin1String(name), "x");
    }
    // An empty optional means the completion never ran, which a failed Result alone could not
    // show.
    std::optional<Result<FileList>> found;
    SubtitleManager::shared().findCustomSubtitleWithMedia(
        *fileAt(dir + QStringLiteral("/Show 01.mkv")),
        [&](const Result<FileList>& result) { found = result; });

    ASSERT_TRUE(found.has_value());
    ASSERT_TRUE(found->ok());
    QStringList names;
    for (const FileRef& file : found->value()) names << file->url().fileName();
    // Sorted so that the check does not hang on the order in which the folder is listed.
    names.sort();
    EXPECT_EQ(names, QStringList({QStringLiteral("Show 01.ass"), QStringLiteral("Show 01.chs.srt")}));
    ASSERT_EQ(lines.size(), 1u);
    expectLine(0, QStringLiteral("字幕搜索成功 "), 54, find);
    EXPECT_TRUE(lines[0].message.contains(QStringLiteral("Show 01.ass")));
}

// Finding nothing is a success: the same log call reports it, and only the list is empty.
TEST_F(SubtitleManagerTest, AFolderWithoutSubtitlesGivesAnEmptyList) {
    const QString dir = TestProfile::makeDir(QStringLiteral("plain"));
    writeFile(dir + QStringLiteral("/Ep 1.mkv"), "x");
    std::optional<Result<FileList>> found;
    SubtitleManager::shared().findCustomSubtitleWithMedia(
        *fileAt(dir + QStringLiteral("/Ep 1.mkv")), [&](const Result<FileList>& result) { found = result; });
    ASSERT_TRUE(found.has_value() && found->ok());
    EXPECT_TRUE(found->value().empty());
    ASSERT_EQ(lines.size(), 1u);
    expectLine(0, QStringLiteral("字幕搜索成功 "), 54, find);
}

TEST_F(SubtitleManagerTest, AFolderThatCannotBeListedFailsTheLookup) {
    // A "folder" below a regular file cannot be listed, not even by root.
    const QString dir = TestProfile::makeDir(QStringLiteral("blocked"));
    writeFile(dir + QStringLiteral("/file"), "x");
    std::optional<Result<FileList>> found;
    SubtitleManager::shared().findCustomSubtitleWithMedia(
        *fileAt(dir + QStringLiteral("/file/Ep 1.mkv")),
        [&](const Result<FileList>& result) { found = result; });
    ASSERT_TRUE(found.has_value());
    ASSERT_FALSE(found->ok());
    // Without this check, size() - 1 would wrap around on an empty list. Only the last record is
    // compared, so earlier ones are allowed.
    ASSERT_FALSE(lines.empty());
    expectLine(lines.size() - 1, QStringLiteral("字幕搜索失败 ") + found->error().description(), 57, find);
}

TEST_F(SubtitleManagerTest, DownloadingCopiesOnceAndKeepsTheSourceName) {
    const QString dir = TestProfile::makeDir(QStringLiteral("down"));
    const QByteArray content = "1\n00:00:00,000 --> 00:00:01,000\n字幕\n";
    writeFile(dir + QStringLiteral("/Show 01.chs.srt"), content);
    const FileRef source = fileAt(dir + QStringLiteral("/Show 01.chs.srt"));

    std::optional<Result<ExternalSubtitle>> first;
    SubtitleManager::shared().downCustomSubtitle(*source,
                                                 [&](const Result<ExternalSubtitle>& r) { first = r; });
    ASSERT_TRUE(first.has_value() && first->ok());
    EXPECT_EQ(first->value().name(), QStringLiteral("Show 01.chs.srt"));
    EXPECT_EQ(first->value().url(), QUrl::fromLocalFile(cachePathFor(source)));
    // The copy has no suffix, so the name with its ending has to travel in the ExternalSubtitle
    // itself.
    EXPECT_TRUE(QFileInfo(cachePathFor(source)).suffix().isEmpty());
    QFile copy(cachePathFor(source));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), content);
    ASSERT_EQ(lines.size(), 1u);
    expectLine(0, QStringLiteral("字幕解析成功 %1").arg(content.size()), 28, down);
    // expectLine compares only the start, where 39 would also match 390. The number counts bytes:
    // in UTF-8 the content has 2 + 30 + 7 = 39, the two Chinese characters taking six of them.
    EXPECT_EQ(lines[0].message, QStringLiteral("字幕解析成功 %1").arg(content.size()));

    // While the source is unchanged the copy is reused as it is.
    std::optional<Result<ExternalSubtitle>> second;
    SubtitleManager::shared().downCustomSubtitle(*source,
                                                 [&](const Result<ExternalSubtitle>& r) { second = r; });
    ASSERT_TRUE(second.has_value() && second->ok());
    EXPECT_EQ(second->value(), first->value());
    ASSERT_EQ(lines.size(), 2u);
    // Record 41 in place of another 28 shows that the second call took the copy and did not read
    // the source again.
    expectLine(1, QStringLiteral("字幕有缓存"), 41, down);
}

TEST_F(SubtitleManagerTest, AChangedSourceIsCopiedAgain) {
    const QString dir = TestProfile::makeDir(QStringLiteral("fixed"));
    const QString path = dir + QStringLiteral("/Show 01.ass");
    const FileRef source = fileAt(path);
    // Downloads and returns what the cached copy then holds. EXPECT is used because ASSERT cannot
    // stand in a lambda that returns a value.
    const auto download = [&] {
        std::optional<Result<ExternalSubtitle>> got;
        SubtitleManager::shared().downCustomSubtitle(*source,
                                                     [&](const Result<ExternalSubtitle>& r) { got = r; });
        EXPECT_TRUE(got.has_value() && got->ok());
        QFile copy(cachePathFor(source));
        EXPECT_TRUE(copy.open(QIODevice::ReadOnly));
        return copy.readAll();
    };
    writeFile(path, "first version");
    ASSERT_EQ(download(), "first version");

    // Fixed: another size.
    writeFile(path, "the fixed version");
    // The size goes from 13 to 17 bytes, so a comparison of sizes alone would notice this change.
    EXPECT_EQ(download(), "the fixed version");

    // Replaced by a file of the same size with an older time, as a copy that keeps times makes.
    writeFile(path, "the other version");
    QFile replaced(path);
    // ReadWrite keeps the content, where WriteOnly would empty the file; setFileTime needs the
    // file to be open. Both versions have 17 bytes and the new time lies an hour back, so neither
    // the size nor a test for "newer than the copy" would catch it.
    ASSERT_TRUE(replaced.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        replaced.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    replaced.close();
    EXPECT_EQ(download(), "the other version");

    // Each time the source was read and copied anew.
    ASSERT_EQ(lines.size(), 3u);
    expectLine(2, QStringLiteral("字幕解析成功 17"), 28, down);
}

TEST_F(SubtitleManagerTest, AnUnreadableSourceFailsAndLeavesNoCopy) {
    const QString dir = TestProfile::makeDir(QStringLiteral("missing"));
    const FileRef source = fileAt(dir + QStringLiteral("/gone.ass"));
    std::optional<Result<ExternalSubtitle>> result;
    SubtitleManager::shared().downCustomSubtitle(*source,
                                                 [&](const Result<ExternalSubtitle>& r) { result = r; });
    ASSERT_TRUE(result.has_value());
    ASSERT_FALSE(result->ok());
    // The file was never created. The error has to name it, so that the log line built from the
    // description tells which subtitle failed.
    EXPECT_TRUE(result->error().description().contains(QStringLiteral("gone.ass")));
    ASSERT_EQ(lines.size(), 1u);
    expectLine(0, QStringLiteral("字幕下载失败 ") + result->error().description(), 36, down);
    EXPECT_FALSE(QFileInfo::exists(cachePathFor(source)));
}

TEST_F(SubtitleManagerTest, AnUnwritableCacheFailsAndLeavesNoCopy) {
    const QString dir = TestProfile::makeDir(QStringLiteral("unwritable"));
    writeFile(dir + QStringLiteral("/Show.ass"), "[Script Info]\n");
    const FileRef source = fileAt(dir + QStringLiteral("/Show.ass"));
    // The caches folder lies below a regular file: nothing can be written there.
    writeFile(dir + QStringLiteral("/blocker"), "x");
    // Set after the source is written and before the download, so that reading works and only the
    // write into the cache fails.
    qputenv("XDG_CACHE_HOME", (dir + QStringLiteral("/blocker/cache")).toUtf8());

    std::optional<Result<ExternalSubtitle>> result;
    SubtitleManager::shared().downCustomSubtitle(*source,
                                                 [&](const Result<ExternalSubtitle>& r) { result = r; });
    ASSERT_TRUE(result.has_value());
    ASSERT_FALSE(result->ok());
    // Two records: the 14 bytes are read and reported first, then the write fails. The completion
    // still gets only the error.
    ASSERT_EQ(lines.size(), 2u);
    expectLine(0, QStringLiteral("字幕解析成功 14"), 28, down);
    expectLine(1, QStringLiteral("字幕解析失败 ") + result->error().description(), 32, down);
    EXPECT_FALSE(QFileInfo::exists(cachePathFor(source)));
}

}  // namespace

TEST_F(SubtitleManagerTest, SubtitlesOfAnyNameAndSourceAreFoundAndCopied) {
    const QString dir = TestProfile::makeDir(QStringLiteral("sources"));
    const QByteArray content = "1\n00:00:00,000 --> 00:00:01,000\nline\n";
    MemoryFileManager memory;
    memory.put("/shows/ep.mkv", "video");
    memory.put("/shows/ep.ass", content);
    const struct {
        const char* name;
        FileRef media;
    } cases[] = {
        // Found before, but copied from the name as text, which named no file.
        {"a name that is not UTF-8", LocalFile::make(writeNativeFile(dir, kNotUtf8Stem + ".mkv", "video"))},
        {"a file kept in memory", memory.fileWithUrl(MemoryFileManager::url("/shows/ep.mkv"))},
    };
    // The media file of the first case was written while the table was built, so both names now
    // lie in one folder.
    ASSERT_FALSE(writeNativeFile(dir, kNotUtf8Stem + ".ass", content).isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Result<FileList>> found;
        SubtitleManager::shared().findCustomSubtitleWithMedia(*c.media,
                                                              [&](const Result<FileList>& r) { found = r; });
        // The first test asks whether the completion ran, the second whether its Result is a
        // success.
        ASSERT_TRUE(found && *found);
        ASSERT_EQ(found->value().size(), 1u);
        std::optional<Result<ExternalSubtitle>> copied;
        // Passes on the very file the lookup returned, not one rebuilt from a path, which a file
        // in memory does not have.
        SubtitleManager::shared().downCustomSubtitle(*found->value()[0],
                                                     [&](const Result<ExternalSubtitle>& r) { copied = r; });
        ASSERT_TRUE(copied && *copied) << copied->error().description().toStdString();
        // Whatever the source, the copy's URL must be a local one that QFile can open.
        QFile copy(copied->value().url().toLocalFile());
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), content);
    }
}
