#include <gtest/gtest.h>

#include <QFile>

#include "danmaku/BlockListFile.h"
#include "support/TestProfile.h"

using tovalu::test::TestProfile;

TEST(BlockListFile, ImportKeepsTheGoodLinesAndReportsEachBadOne) {
    QByteArray bytes = "\xEF\xBB\xBF剧透\r\n";  // a byte order mark and a CRLF ending
    bytes += "\n   \n";                         // blank lines: skipped, not reported
    bytes += "/(unclosed/\n";                   // line 4
    bytes += "  user:42  \n";                   // kept as written, without the blanks
    bytes += QByteArray(1001, 'x') + "\n";      // line 6: too long
    bytes += "ok \xFF\xFE text\n";              // line 7: not UTF-8
    bytes += QByteArray(1000, 'y') + "\n";      // exactly the limit: kept
    bytes += "剧透\n";                          // the same rule again: kept once
    bytes += QByteArray(5000, '\xE5') + "\n";   // line 10: long and not UTF-8
    bytes += "/^2{3,}$/";                       // the last line needs no line end
    const BlockListFile::Import import = BlockListFile::parse(bytes);
    EXPECT_EQ(import.rules, (QStringList{"剧透", "user:42", QString(1000, 'y'), "/^2{3,}$/"}));
    ASSERT_EQ(import.problems.size(), 4) << import.problems.join('\n').toStdString();
    EXPECT_TRUE(import.problems[0].startsWith("第 4 行：正则表达式无效")) << import.problems[0].toStdString();
    EXPECT_EQ(import.problems[1], "第 6 行：超过 1000 个字符");
    EXPECT_EQ(import.problems[2], "第 7 行：不是有效的 UTF-8 文本");
    EXPECT_EQ(import.problems[3], "第 10 行：超过 1000 个字符");

    const BlockListFile::Import empty = BlockListFile::parse("");
    EXPECT_TRUE(empty.rules.isEmpty());
    EXPECT_TRUE(empty.problems.isEmpty());
}

TEST(BlockListFile, ExportReadsBackAndFileErrorsAreReported) {
    const QString folder = TestProfile::makeDir("lists");
    const QStringList rules = {"剧透", "/a|b/", "user:x y", "ＡＢＣ"};
    ASSERT_FALSE(BlockListFile::write(folder + "/rules.txt", rules));
    QFile file(folder + "/rules.txt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("剧透\n/a|b/\nuser:x y\nＡＢＣ\n"));
    const Result<BlockListFile::Import> read = BlockListFile::read(folder + "/rules.txt");
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value().rules, rules);
    EXPECT_TRUE(read.value().problems.isEmpty());

    const Result<BlockListFile::Import> missing = BlockListFile::read(folder + "/missing.txt");
    ASSERT_FALSE(missing.ok());
    EXPECT_FALSE(missing.error().description().isEmpty());
    const std::optional<Error> unwritable = BlockListFile::write(folder + "/no/such/folder/rules.txt", rules);
    ASSERT_TRUE(unwritable);
    EXPECT_FALSE(unwritable->description().isEmpty());
}
