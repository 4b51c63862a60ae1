// Special files named like media, and folders named more than once. A FIFO with no writer
// would hold a blocking open() for good: every check here ends at once or not at all, so a
// regression shows as the test's time-out.
#include <gtest/gtest.h>

#include <QDir>
#include <cerrno>

#include "FilesFixture.h"
#include "files/FolderReader.h"
#include "files/LocalFile.h"
#include "files/LocalFileManager.h"
#include "files/MediaCollector.h"
#include "files/PathAccess.h"
#include "support/SpecialFiles.h"
#include "support/TestProfile.h"

using namespace files_test;
using namespace tovalu::test;

TEST(SpecialFiles, AreRefusedWithTheirReasonWithoutWaiting) {
    const QString dir = TestProfile::makeDir(QStringLiteral("special"));
    const QString regular = writeFile(dir + "/regular.mkv", "abcdef");
    EXPECT_FALSE(PathAccess::kindError(regular));
    const Result<QByteArray> head = PathAccess::readFile(regular, 4);
    ASSERT_TRUE(head);
    EXPECT_EQ(head.value(), QByteArray("abcd"));
    EXPECT_EQ(PathAccess::readFile(regular).value(), QByteArray("abcdef"));

    int n = 0;
    for (const SpecialCase& row : kSpecialCases) {
        SCOPED_TRACE(row.name);
        const QString path = dir + QStringLiteral("/special%1.mkv").arg(++n);
        ASSERT_TRUE(makeSpecialFile(row.kind, path));
        const bool folder = row.kind == SpecialKind::folder;
        // A folder is a fine thing to name, only not to read.
        EXPECT_EQ(PathAccess::kindError(path).has_value(), !folder);
        const Result<QByteArray> read = PathAccess::readFile(path, 1024);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().code(), folder ? EISDIR : EINVAL);
        EXPECT_EQ(read.error().description(),
                  QStringLiteral("无法读取“%1”：%2")
                      .arg(path, folder ? QStringLiteral("是文件夹") : QStringLiteral("不是普通文件")));
    }
}

TEST(SpecialFiles, ListingsAndCompanionsLeaveThemOut) {
    const QString dir = TestProfile::makeDir(QStringLiteral("listed"));
    writeFile(dir + "/ep.mkv");
    writeFile(dir + "/ep.ass");
    int n = 0;
    for (const SpecialCase& row : kSpecialCases) {
        SCOPED_TRACE(row.name);
        ++n;
        ASSERT_TRUE(makeSpecialFile(row.kind, dir + QStringLiteral("/s%1.mkv").arg(n)));
        ASSERT_TRUE(makeSpecialFile(row.kind, dir + QStringLiteral("/ep.%1.xml").arg(n)));
        ASSERT_TRUE(makeSpecialFile(row.kind, dir + QStringLiteral("/ep.%1.srt").arg(n)));
    }
    // Only the folders are listed among the special names, as folders.
    const auto listed = FolderReader::list(dir);
    ASSERT_TRUE(listed);
    QStringList entries = names(listed.value());
    entries.sort();
    EXPECT_EQ(entries, (QStringList{"ep.4.srt/", "ep.4.xml/", "ep.ass", "ep.mkv", "s4.mkv/"}));

    // Danmaku and subtitle files beside the video: only the real subtitle.
    const LocalFile video(QUrl::fromLocalFile(dir + "/ep.mkv"));
    for (const CompanionKind kind : {CompanionKind::danmaku, CompanionKind::subtitle}) {
        std::optional<Result<FileList>> found;
        LocalFileManager::shared().companionFiles(video, kind, [&](const Result<FileList>& r) { found = r; });
        ASSERT_TRUE(found && *found);
        EXPECT_EQ(names(found->value()),
                  kind == CompanionKind::danmaku ? QStringList() : QStringList{"ep.ass"});
    }

    // Opening the folder, or naming the special files: the one video.
    const MediaCollector::Collected folder = MediaCollector::collect({QUrl::fromLocalFile(dir)});
    EXPECT_EQ(names(folder.videos), QStringList{"ep.mkv"});
    EXPECT_TRUE(folder.refused.isEmpty());
    QList<QUrl> named;
    for (int i = 1; i <= 3; ++i) {
        named.append(QUrl::fromLocalFile(dir + QStringLiteral("/s%1.mkv").arg(i)));
    }
    named.append(QUrl::fromLocalFile(dir + "/ep.mkv"));
    const MediaCollector::Collected each = MediaCollector::collect(named);
    EXPECT_EQ(names(each.videos), QStringList{"ep.mkv"});
    ASSERT_EQ(each.refused.size(), 3);
    EXPECT_TRUE(each.refused.front().description().contains(QStringLiteral("不是普通文件")));
}

TEST(MediaCollector, AFolderNamedTwiceOpensOnce) {
    const QString dir = TestProfile::makeDir(QStringLiteral("twice"));
    writeFile(dir + "/season/2.mkv");
    writeFile(dir + "/season/10.mkv");
    writeFile(dir + "/extra.mkv");
    const QList<QUrl> urls = {
        QUrl::fromLocalFile(dir + "/season"),       QUrl::fromLocalFile(dir + "/extra.mkv"),
        QUrl::fromLocalFile(dir + "/season/"),       // with its trailing slash
        QUrl::fromLocalFile(dir + "/./season"),      // by another spelling
        QUrl::fromLocalFile(dir + "/season/2.mkv"),  // a video the folder gave already
        QUrl::fromLocalFile(dir + "/extra.mkv"),
    };
    const MediaCollector::Collected collected = MediaCollector::collect(urls);
    EXPECT_EQ(names(collected.videos), (QStringList{"10.mkv", "2.mkv", "extra.mkv"}));
    EXPECT_EQ(MediaCollector::files(collected.videos).size(), 3u);
}
