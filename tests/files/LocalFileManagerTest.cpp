/*
 * Tests the local file manager on real folders: listing one level, picking out the files of one
 * kind, finding the companions of a media file, and expanding a user's selection. The folder
 * operations report through a completion, which runSync turns into a return value so that the
 * tests can read top to bottom. Expectations compare last names, where a trailing slash marks a
 * folder. Failures are checked twice, as the returned error and as the line written to stderr,
 * which is captured around the call.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>
#include <cerrno>

#include "FilesFixture.h"
#include "files/FolderReader.h"
#include "files/LocalFile.h"
#include "files/LocalFileManager.h"
#include "storage/Store.h"
#include "support/TestProfile.h"

using namespace files_test;
using testing::UnorderedElementsAre;
using tovalu::test::TestProfile;

namespace {

// The flags for video, subtitle and danmaku together.
const URLFilterType kAllKinds{7};

// Runs a folder operation and returns what its completion got; the completion must have
// been called exactly once before the operation returned.
template <class Operation>
Result<FileList> runSync(Operation operation) {
    // Both locals are captured by reference, so the completion must not be kept and called after
    // this function has returned.
    std::optional<Result<FileList>> got;
    int calls = 0;
    operation([&](const Result<FileList>& result) {
        ++calls;
        got = result;
    });
    EXPECT_EQ(calls, 1);
    // Without a call there is no result to unwrap, so an error takes its place. The caller's check
    // for success then fails cleanly instead of reading an empty optional.
    return got.value_or(Result<FileList>(Error()));
}

// The trailing slash is added even when the path names a regular file. That lets the error test
// ask for the contents of something that is not a folder.
Result<FileList> contents(const QString& folder) {
    const LocalFile file(folderUrl(folder));
    return runSync([&](const FilesCompletion& c) { LocalFileManager::shared().contentsOfFolder(file, c); });
}

// toStdString gives UTF-8, which can be compared with the string literals in the matchers and is
// readable when a match fails.
std::vector<std::string> stdNames(const FileList& files) {
    std::vector<std::string> result;
    for (const QString& name : names(files)) {
        result.push_back(name.toStdString());
    }
    return result;
}

}  // namespace

TEST(ContentsOfFolder, ListsOneLevelWithoutHiddenEntries) {
    const QString dir = TestProfile::makeDir("show");
    writeFile(dir + "/b.mkv", QByteArray(10, 'b'));
    writeFile(dir + "/with space.srt");
    writeFile(dir + "/第01话 [1080p].mkv", QByteArray(3, 'c'));
    writeFile(dir + "/no extension");
    writeFile(dir + "/.hidden.mkv");
    makeFolder(dir + "/.git");
    writeFile(dir + "/sub/inner.mkv");

    const auto result = contents(dir);
    ASSERT_TRUE(result.ok()) << result.error().description().toStdString();
    // The two dot entries are left out, and inner.mkv is represented only by its folder "sub/".
    // The matcher ignores order because the listing order is not part of this test.
    EXPECT_THAT(stdNames(result.value()), UnorderedElementsAre("b.mkv", "with space.srt",
                                                               "第01话 [1080p].mkv", "no extension", "sub/"));
    for (const FileRef& file : result.value()) {
        // Wrapping the single file in a list reuses names(), so the expected type can be read off
        // the trailing slash.
        const QString name = names(FileList{file}).first();
        EXPECT_EQ(file->type(), name.endsWith('/') ? FileType::folder : FileType::file) << name.toStdString();
        EXPECT_TRUE(file->url().isLocalFile());
        if (name == "b.mkv") {
            EXPECT_EQ(file->fileSize(), 10);
        }
        if (name == QString::fromUtf8("第01话 [1080p].mkv")) {
            EXPECT_EQ(file->fileSize(), 3);
            // The name holds Chinese characters, a space and brackets, and must come back
            // unchanged from path to URL to path.
            EXPECT_EQ(file->url().toLocalFile(), dir + QString::fromUtf8("/第01话 [1080p].mkv"));
        }
    }
}

TEST(ContentsOfFolder, EmptyFolderIsAnEmptySuccess) {
    const auto result = contents(TestProfile::makeDir("empty"));
    // An empty folder must not look like a failure: the result is ok and the list inside it is
    // empty.
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result.value().empty());
}

TEST(ContentsOfFolder, UnreadableFolderIsAnErrorWithADiagnosticLine) {
    const QString dir = TestProfile::makeDir("bad");
    const QString regular = writeFile(dir + "/plain.mkv");
    struct Case {
        QString path;
        int code;
    };
    const Case cases[] = {
        {dir + "/missing", ENOENT},
        {regular + "/below", ENOTDIR},  // holds even for root, unlike permissions
        {regular, ENOTDIR},
    };
    for (const Case& c : cases) {
        // The capture encloses just the one call, so the text compared below can only come from
        // that listing.
        testing::internal::CaptureStderr();
        const auto result = contents(c.path);
        const std::string diagnostics = testing::internal::GetCapturedStderr();
        ASSERT_FALSE(result.ok()) << c.path.toStdString();
        EXPECT_EQ(result.error().domain(), FolderReader::errorDomain);
        EXPECT_EQ(result.error().code(), c.code);
        // The message has to name the folder concerned, since the code alone does not say which
        // one failed.
        EXPECT_TRUE(result.error().description().contains(c.path))
            << result.error().description().toStdString();
        // Equality, not a search: the prefix, the description and one newline are all that may be
        // printed, so a second line would fail too.
        EXPECT_EQ(diagnostics, ("读取文件出错: " + result.error().description() + "\n").toStdString());
    }
}

TEST(ContentsOfFolder, LeavesOutOnlyTheStoreFolder) {
    // Where the store really lives.
    const QString storeDir = Store::defaultDirectory();
    ASSERT_FALSE(storeDir.isEmpty());
    // The store folder has to exist, otherwise its absence from the listing would prove nothing.
    makeFolder(storeDir);
    const QString parent = QFileInfo(storeDir).absolutePath();
    writeFile(parent + "/b.mkv");
    auto result = contents(parent);
    ASSERT_TRUE(result.ok());
    // The match is exact, so it also relies on the parent folder holding nothing else in the test
    // profile.
    EXPECT_THAT(stdNames(result.value()), UnorderedElementsAre("b.mkv"));

    // A folder of that name elsewhere is the user's own, in Documents (where the store
    // once lived) as anywhere else.
    const QString storeName = Store::directoryName() + "/";
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_FALSE(documents.isEmpty());
    // Has the same name as the store folder but another path. It must be listed, which fails if
    // the exclusion looks at the name alone.
    makeFolder(documents + "/" + Store::directoryName());
    writeFile(documents + "/a.mkv");
    result = contents(documents);
    ASSERT_TRUE(result.ok());
    EXPECT_THAT(stdNames(result.value()), UnorderedElementsAre("a.mkv", storeName.toStdString()));

    const QString elsewhere = TestProfile::makeDir("elsewhere");
    makeFolder(elsewhere + "/" + Store::directoryName());
    result = contents(elsewhere);
    ASSERT_TRUE(result.ok());
    EXPECT_THAT(stdNames(result.value()), UnorderedElementsAre(storeName.toStdString()));
}

TEST(KindsOfFiles, KeepListingOrderAndPassErrorsOn) {
    const QString dir = TestProfile::makeDir("kinds");
    for (const char* name : {"e1.mkv", "e1.ass", "e1.XML", "e2.srt", "e2.xml", "readme.txt", "cover.jpg"}) {
        writeFile(dir + "/" + name);
    }
    const LocalFile folder(folderUrl(dir));
    auto& manager = LocalFileManager::shared();
    const auto all = contents(dir);
    ASSERT_TRUE(all.ok());

    // The expected lists are filled from an actual listing, because the order in which a file
    // system returns entries is not fixed. The comparisons below then check that filtering keeps
    // that order.
    QStringList expectedDanmaku;
    QStringList expectedSubtitles;
    for (const QString& name : names(all.value())) {
        // Ignores case because of "e1.XML", which has to count as danmaku just like "e2.xml".
        if (name.endsWith(".xml", Qt::CaseInsensitive)) {
            expectedDanmaku << name;
        } else if (name.endsWith(".ass") || name.endsWith(".srt")) {
            expectedSubtitles << name;
        }
    }
    const auto danmaku = runSync([&](const FilesCompletion& c) { manager.danmakuFiles(folder, c); });
    ASSERT_TRUE(danmaku.ok());
    EXPECT_EQ(names(danmaku.value()), expectedDanmaku);
    const auto subtitles = runSync([&](const FilesCompletion& c) { manager.subtitleFiles(folder, c); });
    ASSERT_TRUE(subtitles.ok());
    EXPECT_EQ(names(subtitles.value()), expectedSubtitles);

    const LocalFile missing(folderUrl(dir + "/missing"));
    // Captured only to keep the expected error lines out of the test output; their wording is
    // checked in another test.
    testing::internal::CaptureStderr();
    const auto failedDanmaku = runSync([&](const FilesCompletion& c) { manager.danmakuFiles(missing, c); });
    const auto failedSubtitles =
        runSync([&](const FilesCompletion& c) { manager.subtitleFiles(missing, c); });
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(failedDanmaku.ok());
    ASSERT_FALSE(failedSubtitles.ok());
    // The error of the underlying listing arrives with its code intact and is not turned into an
    // empty list.
    EXPECT_EQ(failedDanmaku.error().code(), ENOENT);
}

TEST(CompanionFiles, MatchTheStemCaseSensitivelyInTheSameFolder) {
    const QString dir = TestProfile::makeDir("m");
    for (const char* name :
         {"Show 01.mkv", "Show 01.ass", "Show 01.sc.ass", "show 01.ass", "Show 02.ass", "Show 01.xml",
          "Show 01.txt", "[Group] Show 01 [720p].srt", "sub/Show 01.ass", "a.b.mkv", "a.b.ssa", "a.ssa"}) {
        writeFile(dir + "/" + name);
    }
    auto& manager = LocalFileManager::shared();
    const LocalFile media(QUrl::fromLocalFile(dir + "/Show 01.mkv"));

    const auto subtitles =
        runSync([&](const FilesCompletion& c) { manager.companionFiles(media, CompanionKind::subtitle, c); });
    ASSERT_TRUE(subtitles.ok());
    // The stem "Show 01" may stand anywhere in the name, which lets "[Group] Show 01 [720p].srt"
    // in. "show 01.ass" fails on case, "Show 02.ass" on the stem, "Show 01.txt" on the kind, and
    // "sub/Show 01.ass" lies one folder too deep.
    EXPECT_THAT(stdNames(subtitles.value()),
                UnorderedElementsAre("Show 01.ass", "Show 01.sc.ass", "[Group] Show 01 [720p].srt"));
    for (const FileRef& file : subtitles.value()) {
        // Names alone could hide a file from the subfolder, so the full path is checked as well.
        EXPECT_EQ(file->url().toLocalFile(), dir + "/" + names(FileList{file}).first());
    }

    const auto danmaku =
        runSync([&](const FilesCompletion& c) { manager.companionFiles(media, CompanionKind::danmaku, c); });
    ASSERT_TRUE(danmaku.ok());
    EXPECT_THAT(stdNames(danmaku.value()), UnorderedElementsAre("Show 01.xml"));

    // Only the last extension goes: a.b.mkv belongs with a.b.ssa, not a.ssa.
    const LocalFile dotted(QUrl::fromLocalFile(dir + "/a.b.mkv"));
    const auto dottedSubtitles = runSync(
        [&](const FilesCompletion& c) { manager.companionFiles(dotted, CompanionKind::subtitle, c); });
    ASSERT_TRUE(dottedSubtitles.ok());
    EXPECT_THAT(stdNames(dottedSubtitles.value()), UnorderedElementsAre("a.b.ssa"));

    // The folder of the media file is what gets listed. When it is missing the caller receives the
    // reader's error, which stays distinct from "no companions found".
    const LocalFile lost(QUrl::fromLocalFile(dir + "/gone/Show 01.mkv"));
    testing::internal::CaptureStderr();
    const auto failed =
        runSync([&](const FilesCompletion& c) { manager.companionFiles(lost, CompanionKind::subtitle, c); });
    EXPECT_NE(testing::internal::GetCapturedStderr().find("读取文件出错: "), std::string::npos);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().domain(), FolderReader::errorDomain);
}

// Gives each test a folder with one file of each kind, one that matches no kind, and a subfolder
// with a video in it. The tests pass URLs to expand and compare the names that come back.
class ExpandPicked : public testing::Test {
protected:
    void SetUp() override {
        dir = TestProfile::makeDir("pick");
        for (const char* name : {"b.mkv", "a.ass", "c.xml", "readme.txt", "sub/inner.mkv"}) {
            writeFile(dir + "/" + name);
        }
    }
    // includeAll switches the filter off: with true, entries of no known kind and subfolders are
    // kept too.
    FileList expand(const QList<QUrl>& chosen, URLFilterType filter, bool includeAll) {
        return LocalFileManager::shared().expandPicked(chosen, filter, includeAll);
    }
    QString dir;
};

TEST_F(ExpandPicked, FolderGivesItsMatchingEntriesSortedByPath) {
    // readme.txt has no matching kind and "sub/" is a folder, so both drop out. inner.mkv does not
    // appear either, as a picked folder is opened one level deep only.
    EXPECT_EQ(names(expand({folderUrl(dir)}, kAllKinds, false)), QStringList({"a.ass", "b.mkv", "c.xml"}));

    const FileList all = expand({folderUrl(dir)}, kAllKinds, true);
    EXPECT_EQ(names(all), QStringList({"a.ass", "b.mkv", "c.xml", "readme.txt", "sub/"}));
    // The subfolder is kept as an entry of its own and is not replaced by its contents.
    EXPECT_EQ(all.back()->type(), FileType::folder);

    EXPECT_EQ(names(expand({folderUrl(dir)}, URLFilterType{URLFilterType::subtitle}, false)),
              QStringList({"a.ass"}));
}

TEST_F(ExpandPicked, SingleFileKeptOnlyWhenItMatches) {
    const QUrl video = QUrl::fromLocalFile(dir + "/b.mkv");
    const FileList kept = expand({video}, kAllKinds, false);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept.front()->url(), video);
    // writeFile was called without content, so the file holds its default, the single byte "x".
    EXPECT_EQ(kept.front()->fileSize(), 1);

    // The same file is picked twice and only includeAll differs: it is dropped at first and kept
    // the second time.
    EXPECT_TRUE(expand({QUrl::fromLocalFile(dir + "/readme.txt")}, kAllKinds, false).empty());
    EXPECT_EQ(expand({QUrl::fromLocalFile(dir + "/readme.txt")}, kAllKinds, true).size(), 1u);
}

TEST_F(ExpandPicked, PlainStringOrderAcrossFilesAndFolders) {
    const QString season = TestProfile::makeDir("season");
    for (const char* name : {"ep2.mkv", "ep10.mkv", "Ep3.mkv", "ep1 copy.mkv", "第01话 [1080p].mkv"}) {
        writeFile(season + "/" + name);
    }
    const QList<QUrl> chosen = {QUrl::fromLocalFile(dir + "/b.mkv"), folderUrl(season)};
    const FileList files = expand(chosen, kAllKinds, false);
    // Case-sensitive, character by character: no numeric order, upper case first.
    EXPECT_EQ(names(files), QStringList({"b.mkv", "Ep3.mkv", "ep1 copy.mkv", "ep10.mkv", "ep2.mkv",
                                         QString::fromUtf8("第01话 [1080p].mkv")}));
}

TEST_F(ExpandPicked, UnreadableFolderIsSkippedWithADiagnosticLine) {
    // The unreadable folder, a path below a regular file, is picked first. An expansion that
    // stopped at the first error would return nothing from the good folder after it.
    const QList<QUrl> chosen = {folderUrl(dir + "/readme.txt/below"), folderUrl(dir)};
    testing::internal::CaptureStderr();
    const FileList files = expand(chosen, kAllKinds, false);
    const std::string diagnostics = testing::internal::GetCapturedStderr();
    EXPECT_EQ(names(files), QStringList({"a.ass", "b.mkv", "c.xml"}));
    // rfind with position 0 can match only at the very start, so this checks that the output
    // begins with the prefix.
    EXPECT_EQ(diagnostics.rfind("读取文件出错: ", 0), 0u) << diagnostics;
    EXPECT_NE(diagnostics.find((dir + "/readme.txt/below").toStdString()), std::string::npos);
}
