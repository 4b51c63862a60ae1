/*
 * These tests follow danmaku from raw XML bytes to items ready to show. LocalDanmakuReader turns
 * each d element into a Comment, DanmakuManager groups comments into a table keyed by whole
 * seconds, and each table entry is a factory that makes a scrolling or fixed item when called. The
 * later tests cover finding a danmaku file beside a video, copying it into the cache and parsing
 * the copy. The manager and the preferences are shared singletons, so a test that depends on a
 * font size or speed depends on what they hold at that moment. File lookups and copies hand back
 * results through callbacks that must run before the call returns.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cmath>
#include <limits>
#include <random>

#include "danmaku/DanmakuError.h"
#include "danmaku/DanmakuManager.h"
#include "danmaku/LocalDanmakuReader.h"
#include "danmaku/render/FixedDanmaku.h"
#include "danmaku/render/ScrollDanmaku.h"
#include "files/LocalFile.h"
#include "storage/CacheManager.h"
#include "storage/Preferences.h"
#include "storage/Store.h"
#include "support/MemoryFiles.h"
#include "support/NativeNames.h"
#include "support/TestProfile.h"
#include "support/TvlCategory.h"

using tovalu::test::TestProfile;

namespace {

// WriteOnly truncates, so writing the same name again replaces the old contents; the cache test
// uses this to change a source in place. The QFile destructor flushes and closes on return, so a
// reader given the URL sees all the bytes. The open check is an EXPECT because gtest's ASSERT
// macros need a function returning void.
QUrl writeFile(const QString& folder, const QString& name, const QByteArray& bytes) {
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return QUrl::fromLocalFile(path);
}

// Wraps entries in a root that also holds a chatserver element, so the readers have to pass over a
// sibling that is no comment. The entries are pasted in unescaped: callers must supply valid
// markup, with & written as &amp;.
QByteArray document(const QByteArray& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><i><chatserver>x</chatserver>" + entries + "</i>";
}

// Reads the same XML directly and by way of a dictionary, and requires both ways to accept or
// reject it together. If either fails, the result is an empty list, so callers must also check the
// size or agreement on failure would pass unnoticed.
std::vector<Comment> readBoth(const QByteArray& xml) {
    auto fast = LocalDanmakuReader::commentsFromXML(xml);
    auto dict = TvlCategory::dictionaryWithXML(xml);
    EXPECT_EQ(fast.has_value(), dict.has_value());
    if (!fast || !dict) {
        return {};
    }
    const std::vector<Comment> slow = LocalDanmakuReader::commentsFromDictionary(*dict);
    EXPECT_EQ(fast->size(), slow.size());
    // Stops at the shorter list, so a size mismatch is reported above without indexing past the
    // end here.
    for (size_t i = 0; i < std::min(fast->size(), slow.size()); ++i) {
        EXPECT_EQ((*fast)[i].message, slow[i].message) << i;
        EXPECT_EQ((*fast)[i].mode, slow[i].mode) << i;
        EXPECT_EQ((*fast)[i].color, slow[i].color) << i;
        // Exact equality, with no tolerance: both ways have to round the written time to the same
        // double.
        EXPECT_EQ((*fast)[i].time, slow[i].time) << i;
        EXPECT_EQ((*fast)[i].userId, slow[i].userId) << i;
    }
    return *fast;
}

}  // namespace

TEST(LocalDanmakuReader, TheSeventhFieldNamesTheSender) {
    // The sender is the text between the sixth and seventh commas. In "1,1,25,0,0,0,,1" that span
    // is empty, and with six fields or fewer it doesn't exist; both give an empty userId while the
    // comment itself is still accepted.
    const std::pair<const char*, const char*> cases[] = {
        {"12.5,1,25,16777215,0,0,abc,1", "abc"},
        {"1,1,25,0,0,0,d41d8cd9", "d41d8cd9"},  // no eighth field
        {"1,1,25,0,0,0,,1", ""},
        {"1,1,25,0,0,0", ""},
        {"1,1,25,0", ""},
        {"1,1,25,0,0,0,用户", "用户"},
    };
    for (const auto& [p, user] : cases) {
        EXPECT_EQ(LocalDanmakuReader::commentFromEntry(p, QStringLiteral("hi"))->userId, QString(user)) << p;
    }
    const std::vector<Comment> read =
        readBoth(document(R"(<d p="1,1,25,0,0,0,u1,9">a</d><d p="2,1,25,0">b</d>)"));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].userId, "u1");
    EXPECT_EQ(read[1].userId, "");
}

// The attribute is split at commas: the first field is the time, the second the mode and the
// fourth the colour. A bad value in one of these falls back to a default for that field alone, and
// the comment is kept.
TEST(LocalDanmakuReader, ModeColourAndTimeCodes) {
    struct Case {
        const char* p;
        Comment::Mode mode;
        QColor color;
        double time;
    };
    const QColor white = QColor::fromRgbF(1, 1, 1, 1);
    const QColor black = QColor::fromRgbF(0, 0, 0, 1);
    // Mode 4 is bottom, 5 is top and everything else is normal, including an empty or non-numeric
    // mode. A leading plus is accepted, so "+4" is bottom, but "x4" is normal. Colours are red,
    // green and blue bytes in one integer: 16711680 is 0xFF0000, pure red, and 65280 is 0x00FF00,
    // green. 33554431 is 0x1FFFFFF, whose low 24 bits are 0xFFFFFF, hence white.
    const Case cases[] = {
        {"12.5,1,25,16777215,0,0,abc,1", Comment::Mode::normal, white, 12.5},
        {"1,4,25,16711680", Comment::Mode::bottom, QColor::fromRgbF(1, 0, 0, 1), 1},
        {"1,5,25,65280", Comment::Mode::top, QColor::fromRgbF(0, 1, 0, 1), 1},
        {"1,2,25,255", Comment::Mode::normal, QColor::fromRgbF(0, 0, 1, 1), 1},
        {"1,3,25,0", Comment::Mode::normal, black, 1},
        {"1,6,25,0", Comment::Mode::normal, black, 1},
        {"1,7,25,0", Comment::Mode::normal, black, 1},
        {"1,,25,0", Comment::Mode::normal, black, 1},
        {"1,x4,25,0", Comment::Mode::normal, black, 1},
        {"1,+4,25,0", Comment::Mode::bottom, black, 1},
        {"1,1,25,", Comment::Mode::normal, black, 1},                      // empty colour: black
        {"1,1,25,red", Comment::Mode::normal, black, 1},                   // not an integer: black
        {"1,1,25,33554431", Comment::Mode::normal, white, 1},              // bits above 24 ignored
        {"1,1,25,99999999999999999999", Comment::Mode::normal, black, 1},  // does not fit: black
        {"abc,1,25,0", Comment::Mode::normal, black, 0},                   // unparsable time: 0
        {"-0.5,1,25,0", Comment::Mode::normal, black, -0.5},
        {".25,1,25,0", Comment::Mode::normal, black, 0.25},
        {"1e1,1,25,0", Comment::Mode::normal, black, 10},
        {" 3,1,25,0", Comment::Mode::normal, black, 0},  // no blanks are trimmed
        {"inf,1,25,0", Comment::Mode::normal, black, 0},
        {"0x10,1,25,0", Comment::Mode::normal, black, 0},
    };
    for (const Case& c : cases) {
        // Adds the attribute text to each failure in this pass, since the checks below don't name
        // their row.
        SCOPED_TRACE(c.p);
        auto comment = LocalDanmakuReader::commentFromEntry(c.p, QStringLiteral("hi"));
        ASSERT_TRUE(comment);
        EXPECT_EQ(comment->mode, c.mode);
        EXPECT_EQ(comment->color, c.color);
        EXPECT_DOUBLE_EQ(comment->time, c.time);
        EXPECT_EQ(comment->message, "hi");
        EXPECT_EQ(comment->id, 0);
        // The raw attribute isn't kept in the comment: p stays empty although the entry was parsed
        // from it.
        EXPECT_TRUE(comment->source.isEmpty() && comment->p.isEmpty());
    }
}

TEST(LocalDanmakuReader, NumbersReadExactlyAndColoursMatchTheSharedCodes) {
    // A fixed seed gives the same sequence on each run, so a failing number can be reproduced.
    std::mt19937_64 random(11);
    for (int i = 0; i < 20000; ++i) {
        // Times as files write them, up to 15 significant digits, and some longer ones.
        const int whole = static_cast<int>(random() % 100000);
        // Up to 11 decimals after up to 5 whole digits gives at most 16 digits, as in
        // 99999.12345678901. That passes the 15 that a double is sure to preserve, so rounding is
        // exercised too.
        const int places = static_cast<int>(random() % 12);
        // The number is built as text, digit by digit, so the parser meets trailing zeros and long
        // fractions that formatting a double might not produce.
        QByteArray text = QByteArray::number(whole);
        if (places > 0) {
            text += '.';
            for (int d = 0; d < places; ++d) {
                text += static_cast<char>('0' + random() % 10);
            }
        }
        if (random() % 4 == 0) {
            text.prepend('-');
        }
        auto comment =
            LocalDanmakuReader::commentFromEntry((text + ",1,25,0").toStdString(), QStringLiteral("x"));
        ASSERT_TRUE(comment);
        bool ok = false;
        ASSERT_EQ(comment->time, text.toDouble(&ok)) << text.constData();
        ASSERT_TRUE(ok);
    }
    // Only agreement between the two conversions is checked here; the mode and colour test fixes
    // the actual colours. The edges are a byte boundary on either side, a 25-bit code and a
    // negative one.
    for (qint64 code : {0LL, 1LL, 255LL, 256LL, 65535LL, 0x123456LL, 0xFFFFFFLL, 0x1FFFFFFLL, -1LL}) {
        EXPECT_EQ(LocalDanmakuReader::colorOf(code), Comment::colorFromCode(code)) << code;
    }
    for (int value = 0; value < 256; ++value) {
        // Runs each channel through all 256 byte values at different paces, so swapped channels
        // would show. For 200, red is 200, green is 255 - 200 = 55 and blue is 1400 % 256 = 120.
        // Blue also takes each value once, because 7 is odd.
        const qint64 code = (static_cast<qint64>(value) << 16) | ((255 - value) << 8) | (value * 7 % 256);
        ASSERT_EQ(LocalDanmakuReader::colorOf(code), Comment::colorFromCode(code)) << value;
    }
}

TEST(LocalDanmakuReader, SkipsMalformedElementsAndKeepsTheRestInOrder) {
    // Six of the nine elements must go: one with only three fields, one without p, two with no
    // text, one that isn't a d and one with a child element. Entities and CDATA are joined into
    // one message, and extra fields do no harm. Since readBoth compares the lists, the dictionary
    // route has to drop the same six.
    const std::vector<Comment> comments =
        readBoth(document("<d p=\"1,1,25,0\">first</d>"
                          "<d p=\"1,1,25\">three fields</d>"
                          "<d>no p</d>"
                          "<d p=\"2,1,25,0\"></d>"
                          "<d p=\"2,1,25,0\"/>"
                          "<x p=\"2,1,25,0\">not a d</x>"
                          "<d p=\"3,1,25,0\">a &amp; b <![CDATA[<c>]]> d</d>"
                          "<d p=\"4,1,25,0\">with <p>a p child</p></d>"
                          "<d p=\"5,5,25,0,extra,fields\">last</d>"));
    ASSERT_EQ(comments.size(), 3u);
    EXPECT_EQ(comments[0].message, "first");
    EXPECT_EQ(comments[1].message, "a & b <c> d");
    EXPECT_EQ(comments[2].message, "last");
    EXPECT_EQ(comments[2].mode, Comment::Mode::top);
}

TEST(LocalDanmakuReader, FastReaderAgreesWithTheDictionaryOnRandomDocuments) {
    std::mt19937 random(7);
    // The pieces mix valid, empty and unparsable values. "x,y" carries its own comma, so it adds
    // two fields and shifts the ones after it.
    const char* pieces[] = {"1", "12.5", "-3", "abc", "", "4", "5", "16777215", "1e2", ".5", "+7", "x,y"};
    const char* texts[] = {"", "plain", "弹幕 测试", "a&amp;b", "<![CDATA[c]]>", "  ", "&lt;tag&gt;"};
    QByteArray entries;
    for (int i = 0; i < 400; ++i) {
        QByteArray p;
        // Draws 0 to 6 pieces, so entries fall on both sides of the four fields an entry needs.
        const int fields = static_cast<int>(random() % 7);
        for (int f = 0; f < fields; ++f) {
            p += (f ? "," : "") + QByteArray(pieces[random() % std::size(pieces)]);
        }
        const bool withP = random() % 8 != 0;
        entries += withP ? "<d p=\"" + p + "\">" : QByteArray("<d>");
        entries += texts[random() % std::size(texts)];
        entries += "</d>\n";
    }
    const std::vector<Comment> comments = readBoth(document(entries));
    // Guards against a hollow pass, as readBoth returns an empty list when the readers reject the
    // document. Four or more pieces come up in 3 of 7 draws and p is present in 7 of 8, so about
    // 150 of the 400 entries qualify on average before those without text are dropped.
    EXPECT_GT(comments.size(), 50u);
}

// A key is the time cut toward zero, so 3.7 goes under 3, and both 0.4 and -0.5 go under 0. Times
// of -1, NaN, infinity and 1e30 get no entry. Such values have to be ruled out before the
// conversion, since turning a double that doesn't fit into an integer is undefined in C++.
TEST(DanmakuManager, KeysAreTruncatedSecondsInEntryOrder) {
    auto comment = [](double time, const char* message) {
        Comment c;
        c.time = time;
        c.message = QString::fromUtf8(message);
        return c;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QList<Comment> comments = {comment(3.0, "a"),    comment(0.4, "zero"), comment(3.7, "b"),
                                     comment(12.9, "c"),   comment(3.2, "d"),    comment(-0.5, "negative"),
                                     comment(-1, "minus"), comment(nan, "nan"),  comment(inf, "inf"),
                                     comment(1e30, "huge")};
    const DanmakuTable table = DanmakuManager::shared().makeDanmakuTable(comments);
    ASSERT_EQ(table.size(), 3u);
    ASSERT_EQ(table.at(3).size(), 3u);
    // Within a second the order is that of the input, not of the times: 3.0, 3.7, 3.2.
    EXPECT_EQ(table.at(3)[0].comment().message, "a");
    EXPECT_EQ(table.at(3)[1].comment().message, "b");
    EXPECT_EQ(table.at(3)[2].comment().message, "d");
    ASSERT_EQ(table.at(0).size(), 2u);
    EXPECT_EQ(table.at(0)[0].comment().message, "zero");
    EXPECT_EQ(table.at(0)[1].comment().message, "negative");
    EXPECT_EQ(table.at(12).size(), 1u);
}

TEST(DanmakuManager, TableMemoryFollowsTheEntriesWhateverTheirOrder) {
    // One busy second, then entries alternating between a new second and the busy one: a
    // table that sized each new second after the last one reserved the busy size every time.
    constexpr int kBusy = 20000;
    QByteArray entries;
    for (int i = 0; i < kBusy; ++i) {
        entries += "<d p=\"1000.5,1,25,16711935\">b</d>";
    }
    for (int i = 0; i < kBusy; ++i) {
        // The new seconds run from 2000 to 21999 and never meet the busy 1000, so each one holds a
        // single comment.
        entries += "<d p=\"" + QByteArray::number(2000 + i) + ".5,1,25,1\">s</d><d p=\"1000.5,1,25,1\">b</d>";
    }
    const QString folder = TestProfile::makeDir(QStringLiteral("order"));
    const auto table =
        DanmakuManager::shared().parseLocalDanmaku(writeFile(folder, "busy.xml", document(entries)));
    ASSERT_TRUE(table);
    size_t held = 0;
    size_t room = 0;
    for (const auto& [second, list] : table.value()) {
        held += list.size();
        room += list.capacity();
    }
    // 20000 busy entries come first, then 20000 pairs, making 60000 comments under 20001 keys. The
    // limit on room is thus 120000 slots, where reserving the busy size for each new second would
    // take at least 20000 × 20000, or 400 million.
    EXPECT_EQ(held, 3u * kBusy);
    EXPECT_EQ(table.value().size(), static_cast<size_t>(kBusy) + 1);
    // Growth by doubling leaves at most as much room again as there are entries.
    EXPECT_LE(room, 2 * held);
}

TEST(DanmakuManager, ItemsFollowTheModeAndThePreferencesAtCallTime) {
    Preferences& preferences = Preferences::shared();
    preferences.danmakuFontSize.set(20);
    preferences.danmakuSpeed.set(1.5);
    Comment scroll;
    scroll.time = 12.75;
    scroll.message = QStringLiteral("scroll");
    Comment bottom = scroll;
    bottom.mode = Comment::Mode::bottom;
    Comment top = scroll;
    top.mode = Comment::Mode::top;
    const DanmakuTable table = DanmakuManager::shared().makeDanmakuTable(QList<Comment>{scroll, bottom, top});
    // A reference into the table, which therefore has to live as long as the factories are used.
    // Key 12 comes from 12.75, and the three factories stand in input order: scroll, bottom, top.
    const std::vector<DanmakuFactory>& factories = table.at(12);
    ASSERT_EQ(factories.size(), 3u);

    // The cast yields null if the factory made another kind of item, so the assertion after it
    // checks the kind before any member is used.
    auto first = std::dynamic_pointer_cast<ScrollDanmaku>(factories[0](DanmakuManager::shared()));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->font().pixelSize(), 20);
    EXPECT_DOUBLE_EQ(first->speed(), 1.5);
    // The item keeps the full time; only the table key is truncated.
    EXPECT_DOUBLE_EQ(first->time(), 12.75);
    // No colour was set on the comment, so this is the default one.
    EXPECT_EQ(first->textColor(), QColor(Qt::white));
    EXPECT_EQ(first->effectStyle(), 1);
    EXPECT_EQ(first->direction(), ScrollDanmaku::Direction::rightToLeft);

    auto fixedBottom = std::dynamic_pointer_cast<FixedDanmaku>(factories[1](DanmakuManager::shared()));
    ASSERT_TRUE(fixedBottom);
    EXPECT_EQ(fixedBottom->position(), FixedDanmaku::Position::bottom);
    EXPECT_DOUBLE_EQ(fixedBottom->lifeTime(), 3.0);
    auto fixedTop = std::dynamic_pointer_cast<FixedDanmaku>(factories[2](DanmakuManager::shared()));
    ASSERT_TRUE(fixedTop);
    EXPECT_EQ(fixedTop->position(), FixedDanmaku::Position::top);

    // The same factory again, after the settings changed: a new item with the new values.
    preferences.danmakuFontSize.set(33);
    preferences.danmakuSpeed.set(2.5);
    auto second = std::dynamic_pointer_cast<ScrollDanmaku>(factories[0](DanmakuManager::shared()));
    ASSERT_TRUE(second);
    // Both items are still held, so differing addresses prove a second object and not reused
    // memory.
    EXPECT_NE(second.get(), first.get());
    EXPECT_EQ(second->font().pixelSize(), 33);
    EXPECT_DOUBLE_EQ(second->speed(), 2.5);
    // An item takes its settings when it is made. Later changes reach new items only, and this one
    // stays at 20.
    EXPECT_EQ(first->font().pixelSize(), 20);
}

// Making an item reads no preference: the style is taken again when one of its values changes,
// and only then.
TEST(DanmakuManager, MakingItemsReadsNothingFromTheStore) {
    Preferences& preferences = Preferences::shared();
    DanmakuManager& manager = DanmakuManager::shared();
    std::vector<Comment> comments(1000);
    for (size_t i = 0; i < comments.size(); ++i) {
        // Steps of 0.05 spread 1000 comments over 0 to 49.95 seconds, about 20 to a key. Every
        // third one is a top comment, so both item classes are made.
        comments[i].time = static_cast<double>(i) * 0.05;
        comments[i].mode = i % 3 == 0 ? Comment::Mode::top : Comment::Mode::normal;
        comments[i].message = QStringLiteral("弹幕");
    }
    const DanmakuTable table = manager.makeDanmakuTable(std::move(comments));
    // Calls every factory in the table and checks each item against the expected style; speed is
    // checked on scrolling items alone. A failed ASSERT in here leaves just the lambda, not the
    // test.
    const auto makeAll = [&table](int pixelSize, double speed) {
        size_t made = 0;
        for (const auto& [second, factories] : table) {
            for (const DanmakuFactory& factory : factories) {
                const std::shared_ptr<BaseDanmaku> item = factory(DanmakuManager::shared());
                ASSERT_TRUE(item);
                ASSERT_EQ(item->font().pixelSize(), pixelSize);
                if (const auto* scroll = dynamic_cast<const ScrollDanmaku*>(item.get())) {
                    ASSERT_DOUBLE_EQ(scroll->speed(), speed);
                }
                ++made;
            }
        }
        EXPECT_EQ(made, 1000u);
    };
    const Store& store = preferences.store();
    quint64 reads = store.readCount();
    // Nothing is set before this call, so the test needs the preferences to hold size 20 and speed
    // 1.0 when it starts.
    makeAll(20, 1.0);
    EXPECT_EQ(store.readCount(), reads);

    preferences.danmakuFontSize.set(26);
    preferences.danmakuSpeed.set(2);
    // The count is taken afresh after the changes, because reads made while the style is being
    // renewed are allowed. Only reads made while creating items would fail the check below.
    reads = store.readCount();
    makeAll(26, 2.0);
    EXPECT_EQ(store.readCount(), reads);
    // Changes that are no part of the style leave it as it is.
    preferences.danmakuAlpha.set(0.5);
    EXPECT_EQ(manager.style().font.pixelSize(), 26);
    EXPECT_EQ(manager.style().density, 10.0F);
}

TEST(DanmakuManager, ParsesLocalFilesAndReportsWhatCannotBeRead) {
    const QString folder = TestProfile::makeDir(QStringLiteral("parse"));
    DanmakuManager& manager = DanmakuManager::shared();

    // A single d element is read as a list of one.
    auto single =
        manager.parseLocalDanmaku(writeFile(folder, "one.xml", document("<d p=\"7.5,1,25,255\">only</d>")));
    ASSERT_TRUE(single.ok());
    ASSERT_EQ(single.value().size(), 1u);
    ASSERT_EQ(single.value().at(7).size(), 1u);
    EXPECT_EQ(single.value().at(7)[0].comment().message, "only");
    EXPECT_DOUBLE_EQ(single.value().at(7)[0].comment().time, 7.5);

    // Well-formed XML without any d element is a success with an empty table, not an error.
    auto none = manager.parseLocalDanmaku(writeFile(folder, "none.xml", document("<e p=\"1,1,1,1\">x</e>")));
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none.value().empty());

    auto text = manager.parseLocalDanmaku(writeFile(folder, "text.xml", "just some words, not markup"));
    ASSERT_FALSE(text.ok());
    EXPECT_TRUE(text.error().is(DanmakuError::domain, DanmakuError::parseError));
    EXPECT_EQ(text.error().description(), "弹幕解析错误");

    // The d element is never closed, so the document is malformed. That fails the whole file,
    // unlike a bad entry in a well-formed one, which is merely skipped.
    auto broken = manager.parseLocalDanmaku(writeFile(folder, "broken.xml", "<i><d p=\"1,1,1,1\">x</i>"));
    ASSERT_FALSE(broken.ok());
    EXPECT_TRUE(broken.error().is(DanmakuError::domain, DanmakuError::parseError));

    // A path below a regular file cannot be opened, even by root.
    const QUrl underFile = QUrl::fromLocalFile(writeFile(folder, "plain", "x").toLocalFile() + "/inner.xml");
    auto unreadable = manager.parseLocalDanmaku(underFile);
    ASSERT_FALSE(unreadable.ok());
    // A failure to open the file must carry a domain other than DanmakuError's, so callers can
    // tell it from a parse error.
    EXPECT_NE(unreadable.error().domain(), DanmakuError::domain);
    EXPECT_FALSE(unreadable.error().description().isEmpty());
}

// Walks one source through its life, with each step relying on the copy left by the one before, so
// the order of the blocks matters. The copy is reused while the recorded size and time match the
// source, and made again when either differs.
TEST(DanmakuManager, CachedCopyFollowsItsSource) {
    const QString folder = TestProfile::makeDir(QStringLiteral("cache source"));
    const QUrl source = writeFile(folder, "Episode 1.xml", document("<d p=\"1,1,25,0\">old</d>"));
    DanmakuManager& manager = DanmakuManager::shared();

    // The callback writes to a local variable by reference, so it must run before
    // cacheLocalDanmaku returns. If it never runs, the caller gets an error result instead of an
    // empty optional.
    auto cache = [&](const QUrl& url) {
        std::optional<Result<QUrl>> got;
        manager.cacheLocalDanmaku(*LocalFile::make(url), [&](const Result<QUrl>& result) { got = result; });
        EXPECT_TRUE(got.has_value());  // called before returning
        return got.value_or(Result<QUrl>(Error()));
    };
    // Caches the URL, parses the copy and returns its first message. Failures come back as text
    // too, so a failed comparison shows which step went wrong.
    auto cachedMessage = [&](const QUrl& url) -> std::string {
        auto copy = cache(url);
        if (!copy) {
            return "error: " + copy.error().description().toStdString();
        }
        auto table = manager.parseLocalDanmaku(copy.value());
        if (!table || table.value().empty()) {
            return "unreadable copy";
        }
        return table.value().begin()->second[0].comment().message.toStdString();
    };

    auto first = cache(source);
    ASSERT_TRUE(first.ok()) << first.error().description().toStdString();
    // The copy is named by the MD5 of the fully percent-encoded URL, so the space in the file name
    // is hashed as %20.
    const QString expectedName = TvlCategory::md5String(source.toString(QUrl::FullyEncoded)).value();
    EXPECT_EQ(first.value(), QUrl::fromLocalFile(CacheManager::cacheDirectory() + "/" + expectedName));
    EXPECT_TRUE(source.toString(QUrl::FullyEncoded).contains("Episode%201.xml"));
    const QString copyPath = first.value().toLocalFile();
    // Overwrites the copy alone and leaves the record beside it untouched. Reading "mark"
    // afterwards proves that the copy was reused, and reading the source's text proves that it was
    // made again.
    const auto markCopy = [&] {
        writeFile(QFileInfo(copyPath).path(), expectedName, document("<d p=\"1,1,25,0\">mark</d>"));
    };

    // While the source is unchanged the copy is used as it is.
    markCopy();
    EXPECT_EQ(cachedMessage(source), "mark");

    // Fixed: another size.
    writeFile(folder, "Episode 1.xml", document("<d p=\"1,1,25,0\">fixed text</d>"));
    EXPECT_EQ(cachedMessage(source), "fixed text");

    // Replaced by a file of the same size with an older time, as a copy that keeps times makes.
    writeFile(folder, "Episode 1.xml", document("<d p=\"1,1,25,0\">other text</d>"));
    // "fixed text" and "other text" are both ten characters long, so the size can't reveal this
    // change and only the time can. The time is set an hour back, so a check for a newer source
    // would miss it; any difference has to count.
    QFile replaced(source.toLocalFile());
    // ReadWrite keeps the contents, where WriteOnly would empty the file. setFileTime needs the
    // file to be open.
    ASSERT_TRUE(replaced.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        replaced.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    replaced.close();
    EXPECT_EQ(cachedMessage(source), "other text");

    // A copy made before its source's size and time were kept beside it is made again.
    markCopy();
    // Without the record there is nothing to compare the source with. Had the marked copy been
    // trusted anyway, the next line would read "mark".
    ASSERT_TRUE(QFile::remove(copyPath + ".source"));
    EXPECT_EQ(cachedMessage(source), "other text");

    // With the source gone, its last copy is all there is.
    QFile::remove(source.toLocalFile());
    EXPECT_EQ(cachedMessage(source), "other text");

    // A URL that differs only in letter case is another file with a copy of its own.
    const QUrl upper = writeFile(folder, "EPISODE 1.xml", document("<d p=\"1,1,25,0\">upper</d>"));
    auto other = cache(upper);
    ASSERT_TRUE(other.ok());
    EXPECT_NE(other.value(), first.value());
    EXPECT_EQ(manager.parseLocalDanmaku(other.value()).value().at(1)[0].comment().message, "upper");

    // A missing source reports the read error and leaves nothing behind.
    const QUrl missing = QUrl::fromLocalFile(folder + "/missing.xml");
    auto failed = cache(missing);
    ASSERT_FALSE(failed.ok());
    EXPECT_FALSE(failed.error().description().isEmpty());
    const QString missingName = TvlCategory::md5String(missing.toString(QUrl::FullyEncoded)).value();
    // Checks the name the copy would have had, so a failed read can't leave an empty or partial
    // file to be taken for a copy later.
    EXPECT_FALSE(QFileInfo::exists(CacheManager::cacheDirectory() + "/" + missingName));
}

// A match needs both the video's base name and the xml extension: "Show 02.xml" fails on the first
// and "Show 01.srt" on the second.
TEST(DanmakuManager, FindsTheDanmakuFilesBesideAVideo) {
    const QString folder = TestProfile::makeDir(QStringLiteral("media"));
    const QUrl video = writeFile(folder, "Show 01.mkv", "video");
    const QUrl danmaku = writeFile(folder, "Show 01.xml", document(""));
    writeFile(folder, "Show 02.xml", document(""));
    writeFile(folder, "Show 01.srt", "1");
    std::optional<Result<FileList>> got;
    DanmakuManager::shared().findCustomDanmakuWithMedia(
        *LocalFile::make(video), [&](const Result<FileList>& result) { got = result; });
    ASSERT_TRUE(got.has_value());
    ASSERT_TRUE(got->ok());
    ASSERT_EQ(got->value().size(), 1u);
    EXPECT_EQ(got->value()[0]->url(), danmaku);
}

TEST(DanmakuManager, DanmakuFilesOfAnyNameAndSourceAreFoundCopiedAndRead) {
    const QString folder = TestProfile::makeDir(QStringLiteral("sources"));
    tovalu::test::MemoryFileManager memory;
    memory.put("/shows/ep.mkv", "video");
    memory.put("/shows/ep.xml", document("<d p=\"2,1,25,0\">from memory</d>"));
    const QUrl notUtf8 = tovalu::test::writeNativeFile(folder, tovalu::test::kNotUtf8Stem + ".mkv", "video");
    // Only the success of the write is checked and the URL is dropped, since the lookup has to
    // find this file from the video alone.
    ASSERT_FALSE(tovalu::test::writeNativeFile(folder, tovalu::test::kNotUtf8Stem + ".xml",
                                               document("<d p=\"2,1,25,0\">from bytes</d>"))
                     .isEmpty());
    const struct {
        const char* name;
        FileRef media;
        std::string message;
    } cases[] = {
        // Found before, but copied from the name as text, which named no file.
        {"a name that is not UTF-8", LocalFile::make(notUtf8), "from bytes"},
        {"a file kept in memory", memory.fileWithUrl(tovalu::test::MemoryFileManager::url("/shows/ep.mkv")),
         "from memory"},
    };
    DanmakuManager& manager = DanmakuManager::shared();
    // Takes a File and not a URL, so the contents can be read through the file object even when no
    // local path leads to them.
    const auto cachedMessage = [&](const File& danmaku) -> std::string {
        std::optional<Result<QUrl>> copy;
        manager.cacheLocalDanmaku(danmaku, [&](const Result<QUrl>& result) { copy = result; });
        // The optional is tested before the result inside it, so a callback that never ran counts
        // as "no copy" and nothing empty is dereferenced.
        if (!copy || !*copy) {
            return "no copy";
        }
        const Result<DanmakuTable> table = manager.parseLocalDanmaku(copy->value());
        return table && !table.value().empty()
                   ? table.value().begin()->second[0].comment().message.toStdString()
                   : "unreadable copy";
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Result<FileList>> found;
        manager.findCustomDanmakuWithMedia(*c.media, [&](const Result<FileList>& result) { found = result; });
        ASSERT_TRUE(found && *found);
        ASSERT_EQ(found->value().size(), 1u);
        EXPECT_EQ(cachedMessage(*found->value()[0]), c.message);
        // Reading the found file directly must give the same message as reading its cached copy,
        // under key 2 from the time in the entry.
        EXPECT_EQ(
            manager.parseLocalDanmaku(*found->value()[0]).value().at(2)[0].comment().message.toStdString(),
            c.message);
    }

    // The copy of a source with an entity tag follows the tag, and outlives the source.
    const FileRef inMemory = memory.fileWithUrl(tovalu::test::MemoryFileManager::url("/shows/ep.xml"));
    // The loop above has already cached the first version of this file, so getting the new text
    // shows that the old copy was replaced.
    memory.put("/shows/ep.xml", document("<d p=\"2,1,25,0\">from memory, fixed</d>"));
    EXPECT_EQ(cachedMessage(*inMemory), "from memory, fixed");
    // The FileRef was taken before the removal and is still passed in, though its contents are
    // gone; the text can now come only from the cached copy.
    memory.remove("/shows/ep.xml");
    EXPECT_EQ(cachedMessage(*inMemory), "from memory, fixed");
}
