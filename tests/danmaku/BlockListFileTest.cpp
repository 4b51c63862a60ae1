#include <gtest/gtest.h>

#include <QFile>
#include <QStringEncoder>
#include <optional>

#include "danmaku/BlockList.h"
#include "danmaku/BlockListFile.h"
#include "storage/Preferences.h"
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

// A list saved as "Unicode" by an editor is UTF-16 with a byte order mark: read as UTF-8 it was
// one invisible rule of NULs. It is read in its encoding; without a mark it is refused whole, and
// no rule of control characters is ever taken.
TEST(BlockListFile, OtherEncodingsAreReadByTheirMarkOrRefusedWithAReason) {
    const QString text = QStringLiteral("剧透\r\n/^2{3,}$/\nuser:42\n");
    const auto encoded = [&text](QStringConverter::Encoding encoding, bool mark) {
        QStringEncoder encoder(encoding,
                               mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        return QByteArray(encoder.encode(text));
    };
    const struct {
        QByteArray bytes;
        QStringList rules;
        const char* problem;
    } cases[] = {
        {encoded(QStringConverter::Utf16LE, true), {"剧透", "/^2{3,}$/", "user:42"}, nullptr},
        {encoded(QStringConverter::Utf16BE, true), {"剧透", "/^2{3,}$/", "user:42"}, nullptr},
        {encoded(QStringConverter::Utf32LE, true), {"剧透", "/^2{3,}$/", "user:42"}, nullptr},
        {encoded(QStringConverter::Utf16LE, false), {}, "文件不是 UTF-8 文本（含有 NUL 字节"},
        // A stray NUL or escape costs its line only.
        {QByteArray("ok\nbad\0line\nesc\x1B[0m\n", 20), {"ok"}, "第 2 行：屏蔽规则含有控制字符（U+0000）"},
        {QByteArray("\0\0\n", 3), {}, "文件不是 UTF-8 文本"},
    };
    for (const auto& c : cases) {
        const BlockListFile::Import import = BlockListFile::parse(c.bytes);
        EXPECT_EQ(import.rules, c.rules) << c.bytes.toHex().toStdString();
        if (c.problem) {
            ASSERT_FALSE(import.problems.isEmpty());
            EXPECT_TRUE(import.problems[0].startsWith(QString::fromUtf8(c.problem)))
                << import.problems.join('\n').toStdString();
        } else {
            EXPECT_TRUE(import.problems.isEmpty()) << import.problems.join('\n').toStdString();
        }
    }
}

// Importing a hundred thousand lines searched the whole list for each one on the GUI thread
// (21 s). The merge keeps a set beside the list: the sizes here would take minutes otherwise.
TEST(BlockList, ImportsAHundredThousandLinesAndMergesInOnePass) {
    QStringList list;
    QStringList rules;
    for (int i = 0; i < 200000; ++i) {
        list.append(QStringLiteral("held %1").arg(i));
        rules.append(QStringLiteral("held %1").arg(i + 100000));  // half of them held already
    }
    rules.append(QStringLiteral("held 5"));
    rules.append(QStringLiteral("held 250000"));  // a repeat within the import
    EXPECT_EQ(BlockList::merge(list, rules), 100000);
    ASSERT_EQ(list.size(), 300000);
    EXPECT_EQ(list.first(), "held 0");
    EXPECT_EQ(list.last(), "held 299999");

    Store store(TestProfile::makeDir("store"));
    Preferences prefs(store);
    prefs.setDanmakuBlockList({"剧透", "line 7"});
    QByteArray bytes;
    for (int i = 0; i < 100000; ++i) {
        bytes += "line " + QByteArray::number(i) + "\n";
    }
    const QString path = TestProfile::makeDir("lists") + "/big.txt";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    BlockList blockList(prefs);
    QObject context;
    std::optional<Result<BlockList::Import>> done;
    blockList.importFile(path, &context, [&done](Result<BlockList::Import> result) { done = result; });
    QTRY_VERIFY_WITH_TIMEOUT(done.has_value(), 60000);
    ASSERT_TRUE(done->ok());
    EXPECT_EQ(done->value().added, 99999);
    EXPECT_TRUE(done->value().problems.isEmpty());
    const QStringList stored = prefs.danmakuBlockList();
    ASSERT_EQ(stored.size(), 100001);
    EXPECT_EQ(stored.mid(0, 3), (QStringList{"剧透", "line 7", "line 0"}));
    EXPECT_EQ(stored.last(), "line 99999");
}
