/*
 * Checks how a URL is sorted into video, subtitle or danmaku, first by its name and, where the
 * name says nothing, by the content of the file. The same three kinds are then tested as flags of
 * URLFilterType, which matches a URL when its kind is among the flags set. The remaining tests
 * cover what LocalFile reports about type, size and default folder, and the codes and texts of
 * LocalError. Tests that need real files write them to a profile folder first; the others use
 * paths that nothing here creates.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>

#include "FilesFixture.h"
#include "files/LocalError.h"
#include "files/LocalFile.h"
#include "files/LocalFileManager.h"
#include "files/URLFilterType.h"
#include "support/TestProfile.h"

using namespace files_test;
using tovalu::test::TestProfile;

namespace {

// One row of the table: a file name and the answer expected from each of the three predicates. No
// row expects more than one of them to be true.
struct Kind {
    const char* name;
    bool video;
    bool subtitle;
    bool danmaku;
};

// Nothing here creates /m, so for these URLs the name has to decide. The names are read as UTF-8
// because some contain Chinese characters.
QUrl fileUrl(const char* name) {
    return QUrl::fromLocalFile(QStringLiteral("/m/") + QString::fromUtf8(name));
}

}  // namespace

TEST(FileTypes, ClassifiesByName) {
    const Kind cases[] = {
        {"Movie.MKV", true, false, false},
        {"a.mkv", true, false, false},
        {"a.mp4", true, false, false},
        {"a.MP4", true, false, false},
        {"a.avi", true, false, false},
        {"a.webm", true, false, false},
        {"a.mov", true, false, false},
        {"a.wmv", true, false, false},
        {"a.flv", true, false, false},
        {"a.m2ts", true, false, false},
        // Also a translation file by name: one video type among the candidates suffices.
        {"Show - 01.ts", true, false, false},
        {"SHOW.TS", true, false, false},
        // Filed by the database under application/, yet a film.
        {"a.rmvb", true, false, false},
        {"A.RMVB", true, false, false},
        {"a.WebM", true, false, false},
        {"第01话 [1080p].mkv", true, false, false},
        {"a.SRT", false, true, false},
        {"x.rt", false, true, false},
        {"x.ass", false, true, false},
        {"x.srtx", false, false, false},
        {"Show.Xml", false, false, true},
        {"notes.txt", false, false, false},
        {"song.mp3", false, false, false},
        {"README", false, false, false},
        {"trailing.", false, false, false},
        {"a.mkv.txt", false, false, false},
        {"a.mkv/", true, false, false},
        // Neither the name nor a file to read says anything.
        {"episode", false, false, false},
        {"sub.m2ts.srt", false, true, false},
    };
    // All three predicates are asked about every name, so a file claimed by a second kind fails as
    // well as one that is missed. For example "sub.m2ts.srt" must be a subtitle and not also a
    // video: the last extension counts.
    for (const Kind& c : cases) {
        const QUrl url = fileUrl(c.name);
        EXPECT_EQ(isVideoFile(url), c.video) << c.name;
        EXPECT_EQ(isSubtitleFile(url), c.subtitle) << c.name;
        EXPECT_EQ(isDanmakuFile(url), c.danmaku) << c.name;
    }
}

TEST(FileTypes, ContentDecidesWhenTheNameSaysNothing) {
    const QString dir = TestProfile::makeDir("sniff");
    // The first bytes of an MP4 and of an AVI file.
    const QByteArray mp4 = QByteArray::fromHex("000000186674797069736f6d00000200") + "isomiso2";
    const QByteArray avi = QByteArray::fromHex("5249464624000000") + "AVI LIST";
    struct Case {
        const char* name;
        QByteArray content;
        bool video;
    };
    // The first four names have no extension, which leaves the decision to the content. "clip" and
    // "clip.txt" hold the same bytes and differ only in name, yet only the first is a video.
    const Case cases[] = {
        {"第01话", mp4, true},
        {"clip", avi, true},
        {"notes", QByteArray("just some words\n"), false},
        {"empty", QByteArray(), false},
        // The name speaks, so the content is not asked.
        {"clip.txt", avi, false},
    };
    for (const Case& c : cases) {
        const QString path = writeFile(dir + "/" + QString::fromUtf8(c.name), c.content);
        EXPECT_EQ(isVideoFile(QUrl::fromLocalFile(path)), c.video) << c.name;
    }
    // A folder is never read as a file.
    EXPECT_FALSE(isVideoFile(folderUrl(makeFolder(dir + "/season"))));
    // A missing file without an extension offers neither a name nor content to go by, and the
    // answer is a plain no.
    EXPECT_FALSE(isVideoFile(QUrl::fromLocalFile(dir + "/gone")));
}

TEST(FileTypes, SubtitleExtensionsInOrder) {
    // List equality includes the order, so moving an extension fails here just as adding or
    // removing one does.
    EXPECT_EQ(subtitleExtensions(),
              QStringList({"srt", "sub", "cdg", "idx", "ass", "ssa", "aqt", "jss", "psb", "rt", "smi"}));
}

TEST(FileTypes, FilterMatchesOnlyItsFlags) {
    const QUrl video = fileUrl("a.mkv");
    const QUrl subtitle = fileUrl("a.ass");
    const QUrl danmaku = fileUrl("a.xml");
    const QUrl other = fileUrl("a.txt");

    const URLFilterType all{URLFilterType::video | URLFilterType::subtitle | URLFilterType::danmaku};
    // The three flags together fill the low three bits, 1 + 2 + 4 = 7. Other tests build the
    // filter for all kinds directly from this number.
    EXPECT_EQ(all.rawValue, 7);
    EXPECT_TRUE(all.matches(video));
    EXPECT_TRUE(all.matches(subtitle));
    EXPECT_TRUE(all.matches(danmaku));
    EXPECT_FALSE(all.matches(other));

    // A filter without flags matches nothing; it does not mean "no restriction".
    const URLFilterType none{};
    EXPECT_FALSE(none.matches(video));

    const URLFilterType subtitles{URLFilterType::subtitle};
    EXPECT_FALSE(subtitles.matches(video));
    EXPECT_TRUE(subtitles.matches(subtitle));
    EXPECT_FALSE(subtitles.matches(danmaku));
}

TEST(LocalFileTest, SizeIsReadAndTypeFollowsTrailingSlash) {
    const QString dir = TestProfile::makeDir("local");
    const QString path = writeFile(dir + "/第01话 [1080p].mkv", QByteArray(1234, 'a'));

    const LocalFile file(QUrl::fromLocalFile(path));
    EXPECT_EQ(file.type(), FileType::file);
    EXPECT_EQ(file.fileSize(), 1234);
    EXPECT_EQ(file.url(), QUrl::fromLocalFile(path));
    EXPECT_EQ(&file.fileManager(), &LocalFileManager::shared());

    // No file-system query decides the type: only the trailing slash does.
    EXPECT_EQ(LocalFile(QUrl::fromLocalFile(dir)).type(), FileType::file);
    EXPECT_EQ(LocalFile(folderUrl(dir)).type(), FileType::folder);
    // The path does not exist, yet the slash that folderUrl adds is enough to make it a folder.
    EXPECT_EQ(LocalFile(folderUrl(dir + "/missing")).type(), FileType::folder);

    // An unreadable size is reported as 0, so a size of 0 does not tell an empty file from a
    // missing one. The second path fails differently, since its parent is a regular file.
    EXPECT_EQ(LocalFile(QUrl::fromLocalFile(dir + "/missing.mkv")).fileSize(), 0);
    EXPECT_EQ(LocalFile(QUrl::fromLocalFile(path + "/under-a-file.mkv")).fileSize(), 0);
}

TEST(LocalFileTest, DefaultFolderIsTheDocumentsFolder) {
    const FileRef folder = LocalFile::defaultFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt returns an empty string when it cannot determine the location, and the URL comparison
    // below would then mean nothing.
    ASSERT_FALSE(documents.isEmpty());
    EXPECT_EQ(folder->type(), FileType::folder);
    EXPECT_EQ(folder->url(), folderUrl(documents));
    // Each call must hand out the same object. The first reference is still held, so equal
    // pointers cannot come from reused memory.
    EXPECT_EQ(LocalFile::defaultFolder().get(), folder.get());
}

TEST(LocalErrorTest, DescriptionsAreTheChineseTexts) {
    // The numbers and texts are written out here instead of being taken from LocalError, so a
    // renumbered code or changed wording is noticed.
    const Error type = LocalError::make(LocalError::fileTypeError);
    EXPECT_EQ(type.domain(), "LocalError");
    EXPECT_EQ(type.code(), 1);
    EXPECT_EQ(type.description(), QString::fromUtf8("文件类型错误"));

    const Error pick = LocalError::make(LocalError::pickFileTypeError);
    EXPECT_EQ(pick.code(), 2);
    EXPECT_EQ(pick.description(), QString::fromUtf8("选择文件失败"));
}
