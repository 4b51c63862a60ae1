#include <gtest/gtest.h>

#include <QLocale>
#include <QRegularExpression>

#include "danmaku/BlockRule.h"
#include "danmaku/DanmakuFilter.h"
#include "danmaku/DanmakuFilterLoader.h"
#include "danmaku/DanmakuManager.h"
#include "danmaku/DuplicateMerger.h"
#include "danmaku/RequiredText.h"
#include "danmaku/TextFolding.h"
#include "danmaku/render/BaseDanmaku.h"
#include "storage/Preferences.h"
#include "support/TestProfile.h"

using tovalu::test::TestProfile;

namespace {

Comment comment(const QString& message, double time = 0, const QString& user = {},
                Comment::Mode mode = Comment::Mode::normal, QColor color = Comment::colorFromCode(0xFFFFFF)) {
    Comment c;
    c.message = message;
    c.time = time;
    c.userId = user;
    c.mode = mode;
    c.color = color;
    return c;
}

DanmakuFilter filterOf(const QStringList& written, DanmakuFilter::Types types = {}) {
    std::vector<BlockRule> rules;
    for (const QString& text : written) {
        const Result<BlockRule> rule = BlockRule::parse(text);
        EXPECT_TRUE(rule.ok()) << text.toStdString();
        if (rule) {
            rules.push_back(rule.value());
        }
    }
    return DanmakuFilter(rules, types);
}

// The messages a table holds, with their counts, in time order.
std::vector<std::pair<QString, int>> shown(const DanmakuTable& table) {
    std::vector<std::pair<double, std::pair<QString, int>>> all;
    for (const auto& [second, factories] : table) {
        for (const DanmakuFactory& factory : factories) {
            all.push_back({factory.comment().time, {factory.comment().message, factory.count()}});
        }
    }
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<QString, int>> result;
    for (const auto& entry : all) {
        result.push_back(entry.second);
    }
    return result;
}

}  // namespace

TEST(DanmakuFilter, RulesAgainstComments) {
    struct Case {
        QString rule;
        Comment comment;
        bool blocked;
    };
    const Case cases[] = {
        // Plain text: anywhere in the text, letter case and width folded on both sides.
        {"剧透", comment("前方剧透预警"), true},
        {"剧透", comment("前方高能"), false},
        {"abc", comment("xxＡＢＣxx"), true},
        {"ＡＢＣ", comment("say abc"), true},
        {"Hello World", comment("HELLO　WORLD"), true},     // ideographic space folds to a space
        {"ｶﾀｶﾅ", comment("カタカナです"), true},            // half-width kana to full width
        {"①", comment("第1话"), true},                      // compatibility forms
        {"  spoiler  ", comment("no SPOILER here"), true},  // blanks round a rule are not part of it
        {"abcd", comment("abcabd"), false},                 // a partial match is no match
        {"bcd", comment("abcbcd"), true},                   // found after a false start
        // Patterns: searched in the text as sent, with their own options.
        {"/^2{3,}$/", comment("2333"), false},
        {"/^23{3,}$/", comment("23333"), true},
        {"/^23{3,}$/", comment("x23333"), false},
        {"/ABC/", comment("abc"), false},
        {"/(?i)ABC/", comment("abc"), true},
        {"/(a)\\1/", comment("xaax"), true},  // a back reference keeps its meaning
        {"/(?x) a b # spaces ignored/", comment("ab"), true},
        {"/哈{5}/", comment("哈哈哈哈哈哈"), true},
        // Patterns that need a digit run only on comments holding one, and still mean what they say.
        {"/(加群|q)\\d{5,}/", comment("加群123456"), true},
        {"/(加群|q)\\d{5,}/", comment("加群一二三"), false},
        {"/(加群|q)[0-9]+/", comment("q9"), true},
        {"/(加群|q)\\d?群/", comment("q群"), true},  // an optional digit is no need
        {"/[]\\d]x/", comment("]x"), true},          // nor a digit among other members
        {"/a\\d|b/", comment("b"), true},            // nor one branch's digit
        {"/(?=\\d)?b/", comment("b"), true},
        // Senders: the whole ID, as written.
        {"user:abc123", comment("hi", 0, "abc123"), true},
        {"user:abc123", comment("hi", 0, "abc1234"), false},
        {"user:abc123", comment("abc123"), false},  // a text naming the user is not the user
        {"user: abc123 ", comment("hi", 0, "abc123"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule.toStdString() + " / " + c.comment.message.toStdString());
        EXPECT_EQ(filterOf({c.rule}).blocks(c.comment), c.blocked);
    }

    // All rules at once give what each gives alone, whether the patterns share one
    // expression or not.
    QStringList all;
    for (const Case& c : cases) {
        all.append(c.rule);
    }
    all.append("/(?<n>x)\\k<n>/");
    all.append("/(?<n>y)z/");  // the same group name twice
    const DanmakuFilter together = filterOf(all);
    for (const Case& c : cases) {
        bool alone = false;
        for (const QString& rule : all) {
            alone = alone || filterOf({rule}).blocks(c.comment);
        }
        EXPECT_EQ(together.blocks(c.comment), alone) << c.comment.message.toStdString();
    }
    EXPECT_TRUE(together.blocks(comment("axxa")));
    EXPECT_TRUE(together.blocks(comment("yz")));
    EXPECT_FALSE(together.blocks(comment("hello")));
}

TEST(BlockRule, ParsesTheThreeKindsAndRefusesBadRulesWithAReason) {
    const Result<BlockRule> text = BlockRule::parse("  剧透 ");
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text.value().kind(), BlockRule::Kind::text);
    EXPECT_EQ(text.value().text(), "剧透");
    const Result<BlockRule> pattern = BlockRule::parse("/a+/");
    ASSERT_TRUE(pattern.ok());
    EXPECT_EQ(pattern.value().kind(), BlockRule::Kind::pattern);
    EXPECT_EQ(pattern.value().value(), "a+");
    EXPECT_EQ(pattern.value().text(), "/a+/");
    const Result<BlockRule> user = BlockRule::parse("user:42");
    ASSERT_TRUE(user.ok());
    EXPECT_EQ(user.value().kind(), BlockRule::Kind::user);
    EXPECT_EQ(user.value().value(), "42");
    // A lone slash is text.
    EXPECT_EQ(BlockRule::parse("/").value().kind(), BlockRule::Kind::text);

    struct Bad {
        QString rule;
        BlockRuleError::Code code;
        const char* said;  // part of the description
    };
    const Bad bad[] = {
        {"", BlockRuleError::empty, "为空"},
        {"   ", BlockRuleError::empty, "为空"},
        {QString(1001, 'a'), BlockRuleError::tooLong, "1001"},
        {"a\nb", BlockRuleError::lineBreak, "换行"},
        {"//", BlockRuleError::emptyPattern, "//"},
        {"/(unclosed/", BlockRuleError::invalidPattern, "/(unclosed/"},
        {"/a{2,1}/", BlockRuleError::invalidPattern, "正则表达式无效"},
        {"/[z-a]/", BlockRuleError::invalidPattern, "正则表达式无效"},
        {"user:", BlockRuleError::emptyUser, "user:"},
        {"user:   ", BlockRuleError::emptyUser, "user:"},
    };
    for (const Bad& b : bad) {
        const Result<BlockRule> rule = BlockRule::parse(b.rule);
        ASSERT_FALSE(rule.ok()) << b.rule.toStdString();
        EXPECT_TRUE(rule.error().is(BlockRuleError::domain, b.code)) << b.rule.toStdString();
        EXPECT_TRUE(rule.error().description().contains(b.said)) << rule.error().description().toStdString();
    }
    EXPECT_TRUE(BlockRule::parse(QString(1000, 'a')).ok());
}

TEST(DanmakuFilter, TypeSwitchesHideTheirKindOnly) {
    const QColor white = Comment::colorFromCode(0xFFFFFF);
    const QColor red = Comment::colorFromCode(0xFF0000);
    const Comment scroll = comment("s", 0, {}, Comment::Mode::normal, white);
    const Comment top = comment("t", 0, {}, Comment::Mode::top, white);
    const Comment bottom = comment("b", 0, {}, Comment::Mode::bottom, white);
    const Comment redScroll = comment("r", 0, {}, Comment::Mode::normal, red);
    const Comment redTop = comment("rt", 0, {}, Comment::Mode::top, red);
    struct Case {
        DanmakuFilter::Types types;
        std::vector<bool> blocked;  // scroll, top, bottom, red scroll, red top
    };
    const Case cases[] = {
        {{true, true, true, true}, {false, false, false, false, false}},
        {{false, true, true, true}, {true, false, false, true, false}},
        {{true, false, true, true}, {false, true, false, false, true}},
        {{true, true, false, true}, {false, false, true, false, false}},
        {{true, true, true, false}, {false, false, false, true, true}},  // colour whatever the kind
        {{false, false, false, false}, {true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        const DanmakuFilter filter({}, c.types);
        EXPECT_EQ(filter.isEmpty(), c.types == DanmakuFilter::Types());
        const std::vector<bool> blocked = {filter.blocks(scroll), filter.blocks(top), filter.blocks(bottom),
                                           filter.blocks(redScroll), filter.blocks(redTop)};
        EXPECT_EQ(blocked, c.blocked);
    }
    EXPECT_TRUE(DanmakuFilter().isEmpty());
    EXPECT_FALSE(filterOf({"x"}).isEmpty());
}

TEST(DanmakuFilter, CountsATableAndSaysSoInTheHud) {
    std::vector<Comment> comments;
    for (int i = 0; i < 1234; ++i) {
        comments.push_back(comment(i < 56 ? QString("剧透 %1").arg(i) : QString("好 %1").arg(i), i * 0.5));
    }
    const DanmakuTable table = DanmakuManager::shared().makeDanmakuTable(std::move(comments));
    const DanmakuFilter::Count count = filterOf({"剧透"}).count(table);
    EXPECT_EQ(count.loaded, 1234);
    EXPECT_EQ(count.blocked, 56);
    EXPECT_EQ(DanmakuFilter().count(table).blocked, 0);
    EXPECT_EQ(DanmakuFilter::loadedText(count), "已加载 1,234 条弹幕，屏蔽 56 条");
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    EXPECT_EQ(DanmakuFilter::loadedText({1234567, 0}), "已加载 1,234,567 条弹幕，屏蔽 0 条");
}

TEST(DanmakuFilter, ReadsItsRulesAndSwitchesFromThePreferences) {
    Store store(TestProfile::makeDir("store"));
    Preferences prefs(store);
    EXPECT_TRUE(DanmakuFilter::fromPreferences(prefs)->isEmpty());

    prefs.setDanmakuBlockList({"剧透", "/(bad/", "user:7"});
    prefs.danmakuShowTop.set(false);
    testing::internal::CaptureStdout();
    const auto filter = DanmakuFilter::fromPreferences(prefs);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("/(bad/"), std::string::npos) << out;  // a rule stored by hand is skipped, said
    EXPECT_TRUE(filter->blocks(comment("有剧透")));
    EXPECT_TRUE(filter->blocks(comment("hi", 0, "7")));
    EXPECT_TRUE(filter->blocks(comment("hi", 0, {}, Comment::Mode::top)));
    EXPECT_FALSE(filter->blocks(comment("hi")));
}

TEST(TextFolding, CharactersFoldedAloneFoldAsNormalisationWould) {
    int alone = 0;
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        const char16_t unit = static_cast<char16_t>(c);
        if (!TextFolding::foldsAlone(unit)) {
            continue;
        }
        ++alone;
        const QString text{QChar(unit)};
        const QString slow = text.normalized(QString::NormalizationForm_KC).toCaseFolded();
        ASSERT_EQ(QString(QChar(TextFolding::foldAlone(unit))), slow) << std::hex << static_cast<int>(c);
    }
    EXPECT_GT(alone, 20000);
    // Outside those, the whole text is normalised: a combining mark composes with the letter
    // before it.
    EXPECT_EQ(TextFolding::fold(QString::fromUtf8("Ｃafe\u0301")), QString::fromUtf8("café"));
    EXPECT_EQ(TextFolding::fold(QString::fromUtf8("か\u3099")), QString::fromUtf8("が"));
    EXPECT_EQ(TextFolding::foldTrimmed(QString::fromUtf8("　ＡＢＣ ")), "abc");
}

TEST(DuplicateMerger, MergesRepeatsWithinTwentySecondsOfTheFirst) {
    struct Case {
        const char* what;
        std::vector<Comment> comments;
        std::vector<std::pair<QString, int>> merged;
    };
    const Case cases[] = {
        {"repeats count at the first one's time",
         {comment("草", 1), comment("好", 2), comment("草", 5), comment("草", 9)},
         {{"草", 3}, {"好", 1}}},
        {"folded and trimmed texts are the same text; the first one's text shows",
         {comment("ＡＷＳＬ", 1), comment(" awsl", 2), comment("AwSl  ", 3)},
         {{"ＡＷＳＬ", 3}}},
        {"twenty seconds from the first still counts, later starts a new group",
         {comment("a", 10), comment("a", 25), comment("a", 30), comment("a", 30.5), comment("a", 45)},
         {{"a", 3}, {"a", 2}}},
        {"the window runs from the first, not the latest",
         {comment("b", 0), comment("b", 15), comment("b", 21)},
         {{"b", 2}, {"b", 1}}},
        {"different texts stay apart",
         {comment("a", 0), comment("ab", 0), comment("a b", 0)},
         {{"a", 1}, {"ab", 1}, {"a b", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DanmakuTable table =
            DanmakuManager::shared().makeDanmakuTable(std::vector<Comment>(c.comments));
        EXPECT_EQ(shown(DuplicateMerger::merge(table, nullptr)), c.merged);
    }

    // Input out of time order within a second, and blocked comments take no part.
    const DanmakuTable table = DanmakuManager::shared().makeDanmakuTable(std::vector<Comment>{
        comment("x", 3.9), comment("x", 3.1, "spam"), comment("x", 3.5), comment("y", 50)});
    const DanmakuFilter filter = filterOf({"user:spam"});
    const DanmakuTable merged = DuplicateMerger::merge(table, &filter);
    EXPECT_EQ(shown(merged), (std::vector<std::pair<QString, int>>{{"x", 2}, {"y", 1}}));
    ASSERT_EQ(merged.at(3).size(), 1u);
    EXPECT_EQ(merged.at(3).front().comment().time, 3.5);
    EXPECT_EQ(merged.at(50).front().count(), 1);

    EXPECT_EQ(DanmakuFactory::countedText("文本", 12), "文本 ×12");
    EXPECT_EQ(DanmakuFactory::countedText("文本", 1), "文本");
    EXPECT_EQ(DanmakuFactory(comment("文本"), 12)(DanmakuManager::shared())->text(), "文本 ×12");
}

TEST(RequiredText, FindsTextEveryMatchNeedsOrNothing) {
    struct Case {
        const char* pattern;
        std::optional<QStringList> needs;
    };
    const Case cases[] = {
        {"spoil.*er", QStringList{"spoil"}},
        {"(ab|cd)x+", QStringList{"ab", "cd"}},
        {"a?bc", QStringList{"bc"}},        // an optional character is no need
        {"ab*c", QStringList{"a"}},         // nor a repeated one that may be absent
        {"xab+c", QStringList{"xab"}},      // one that must be there ends its run
        {"[abc]def", QStringList{"def"}},   // a class is no text
        {"\\.com", QStringList{".com"}},    // an escaped character is
        {"x(?=abc)", QStringList{"x"}},     // a look-ahead is not part of the match
        {"(?i)剧透", QStringList{"剧透"}},  // no letter case: still needed as written
        {"a(?i)bcd", QStringList{"a"}},
        {"(?i:ab)cd", QStringList{"cd"}},
        {"(?i)abc", std::nullopt},
        {"a|.", std::nullopt},  // one branch needs nothing
        {"\\d+", std::nullopt},
        {"(?x)ab", std::nullopt},  // options it does not know
        {"a\\Q.b", std::nullopt},
        {"a\\x{41}", std::nullopt},  // character codes are not read
        {"a{,3}", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RequiredText::of(QString::fromUtf8(c.pattern)), c.needs) << c.pattern;
    }
}

// One runaway rule among ordinary ones: every comment it runs away on is blocked, at a bounded
// cost (a file of thousands such comments took seconds each second of the video, and blocked
// none of them), and the other rules keep their meaning even when they share its expression.
TEST(DanmakuFilter, ARunawayPatternBlocksWhatItRunsAwayOnAndLeavesTheRestAlone) {
    const DanmakuFilter filter = filterOf({"/(a+)+$/", "/foo.*bar/", "/^2{3,}$/", "剧透"});
    const QString runaway = QString(30, 'a') + "!";
    const struct {
        QString text;
        bool blocked;
    } cases[] = {
        {runaway, true},                               // stopped at the limit: blocked
        {runaway + "a", true},                         // matched, though the first try runs away
        {"aaaa", true},        {"foo and bar", true},  // a pattern sharing the expression
        {"22222", true},       {"有剧透", true},      {"2333", false}, {"bbb!", false}, {"foo!", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filter.blocks(comment(c.text)), c.blocked) << c.text.toStdString();
    }
    // A dense file of such comments, some alike and some not: counted in bounded time.
    std::vector<Comment> comments;
    for (int i = 0; i < 5000; ++i) {
        comments.push_back(comment(i % 2 ? runaway : QString(20 + i % 40, 'a') + "!", i * 0.01));
    }
    const DanmakuTable table = DanmakuManager::shared().makeDanmakuTable(std::move(comments));
    EXPECT_EQ(filter.count(table).blocked, 5000);
}

// Quitting drops the counts running on workers instead of waiting for them.
TEST(DanmakuFilter, AbandonedWorkStopsCountingAndRunsNoPattern) {
    const DanmakuFilter filter = filterOf({"/(a+)+$/"});
    std::vector<Comment> comments;
    for (int i = 0; i < 2000; ++i) {
        comments.push_back(comment(QString(25 + i % 50, 'a') + QString::number(i) + "!", i));
    }
    const DanmakuTable table = DanmakuManager::shared().makeDanmakuTable(std::move(comments));
    DanmakuFilter::setWorkAbandoned(true);
    const DanmakuFilter::Count count = filter.count(table);
    const bool blocked = filter.blocks(comment(QString(30, 'a') + "!"));
    DanmakuFilter::setWorkAbandoned(false);
    EXPECT_EQ(count.blocked, 0);
    EXPECT_FALSE(blocked);
    EXPECT_TRUE(filter.blocks(comment(QString(30, 'a') + "!")));
}

// A hundred thousand stored patterns took seconds to check and compile before the window could
// show (twenty thousand here make the point). A long list is made into a filter on a worker: load() returns
// at once, the filter comes later, and a later load overtakes an earlier one. A short list still applies at
// once.
TEST(DanmakuFilterLoader, MakesALongListOnAWorkerAndTheLatestLoadWins) {
    Store store(TestProfile::makeDir("store"));
    Preferences prefs(store);
    DanmakuFilterLoader loader;
    std::vector<std::shared_ptr<const DanmakuFilter>> loaded;
    const auto take = [&loaded](std::shared_ptr<const DanmakuFilter> filter) { loaded.push_back(filter); };

    prefs.setDanmakuBlockList({"剧透"});
    loader.load(prefs, take);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_TRUE(loaded[0]->blocks(comment("有剧透")));

    QStringList rules;
    for (int i = 0; i < 20000; ++i) {
        rules.append(QStringLiteral("/^spam%1x+$/").arg(i));
    }
    prefs.setDanmakuBlockList(rules);
    loader.load(prefs, take);
    EXPECT_TRUE(loader.isLoading());
    prefs.danmakuShowTop.set(false);
    loader.load(prefs, take);  // overtakes the first
    EXPECT_EQ(loaded.size(), 1u);
    QTRY_VERIFY_WITH_TIMEOUT(!loader.isLoading(), 120000);
    ASSERT_EQ(loaded.size(), 2u);
    const DanmakuFilter& filter = *loaded[1];
    EXPECT_TRUE(filter.blocks(comment("spam19999xxx")));
    EXPECT_TRUE(filter.blocks(comment("hi", 0, {}, Comment::Mode::top)));  // the later switches
    EXPECT_FALSE(filter.blocks(comment("spam20000x")));
    EXPECT_FALSE(filter.blocks(comment("有剧透")));
}
