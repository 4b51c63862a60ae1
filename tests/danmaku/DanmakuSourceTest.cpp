#include <gtest/gtest.h>

#include <cmath>

#include "danmaku/BlockRule.h"
#include "danmaku/DanmakuFilter.h"
#include "danmaku/DanmakuManager.h"
#include "danmaku/DanmakuSource.h"
#include "danmaku/DanmakuSourceUnion.h"
#include "danmaku/DuplicateMerger.h"
#include "danmaku/LocalDanmakuReader.h"

namespace {

Comment comment(const QString& message, double time) {
    Comment c;
    c.message = message;
    c.time = time;
    return c;
}

DanmakuSource source(const QString& name, std::vector<Comment> comments, double offset = 0) {
    DanmakuSource s;
    s.name = name;
    s.comments = std::make_shared<const std::vector<Comment>>(std::move(comments));
    s.offset = offset;
    return s;
}

// "text@time" for each comment the union shows, in order.
QStringList shownOf(const DanmakuSourceUnion::Combined& combined) {
    QStringList texts;
    for (const Comment& c : combined.comments) {
        texts << QStringLiteral("%1@%2").arg(c.message).arg(c.time);
    }
    return texts;
}

}  // namespace

TEST(DanmakuSourceTest, OffsetsAreTenthsWithinHalfAnHour) {
    struct Case {
        double given;
        double kept;
    };
    const Case cases[] = {
        {12.34, 12.3},      // a finer value falls to the step
        {-85.06, -85.1},    // negative values round the same way
        {0.1 + 0.2, 0.3},   // sums of steps stay exact
        {1800.04, 1800},    // the limit itself is allowed
        {2000, 1800},       // beyond it is held at it
        {-1e12, -1800},     // either way
        {std::nan(""), 0},  // not a number is no offset
        {INFINITY, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DanmakuSource::clampOffset(c.given), c.kept) << c.given;
    }
}

TEST(DanmakuSourceTest, TextsOfOffsetsAndTimes) {
    EXPECT_EQ(DanmakuSource::offsetText(12.4), QStringLiteral("+12.4 s"));
    EXPECT_EQ(DanmakuSource::offsetText(-85), QStringLiteral("\u221285.0 s"));
    EXPECT_EQ(DanmakuSource::offsetText(-0.01), QStringLiteral("0.0 s"));  // rounds to no offset: no sign
    EXPECT_EQ(DanmakuSource::clockText(720), QStringLiteral("12:00"));
    EXPECT_EQ(DanmakuSource::clockText(3723.4), QStringLiteral("1:02:03"));
    EXPECT_EQ(DanmakuSource::clockText(719.8), QStringLiteral("12:00"));  // to the nearest second
}

TEST(DanmakuSourceTest, SegmentsPlaceCommentsAroundACutAndAnInsertedScene) {
    DanmakuSource cut;
    // The release cut 85 s at 12:00: the source's later comments come 85 s early.
    cut.setSegments({{720, -85}});
    DanmakuSource inserted;
    // The release inserted 90 s at 12:00: the source's later comments come 90 s late.
    inserted.setSegments({{720, 90}});
    struct Case {
        const DanmakuSource* source;
        double time;
        std::optional<double> shown;
    };
    const Case cases[] = {
        {&cut, 100, 100},           // before the cut: as it came
        {&cut, 719.9, 719.9},       // just before
        {&cut, 760, std::nullopt},  // inside the scene the release lacks: not shown
        {&cut, 805, 720},           // first moment after the cut
        {&cut, 1000, 915},          // later on
        {&inserted, 700, 700},      // before the insertion
        {&inserted, 719.9, 719.9},  // the first stretch takes it, not the inserted one
        {&inserted, 720, 810},      // after it, moved past the inserted scene
    };
    for (const Case& c : cases) {
        const std::optional<double> shown = c.source->videoTime(c.time);
        ASSERT_EQ(shown.has_value(), c.shown.has_value()) << c.time;
        if (shown) {
            EXPECT_NEAR(*shown, *c.shown, 1e-9) << c.time;
        }
    }
    EXPECT_EQ(cut.offsetAt(719), 0);
    EXPECT_EQ(cut.offsetAt(720), -85);
}

TEST(DanmakuSourceTest, SegmentsAreOrderedAndOneFromTheStartIsTheOffset) {
    DanmakuSource s;
    s.offset = 5;
    s.setSegments({{900, 3}, {300.04, 2}, {0, 7}, {900, 4}, {-10, 1e9}});
    // The segment from 0 (and one before it) set the offset; the later of two at 900 wins.
    EXPECT_EQ(s.offset, 1800);
    ASSERT_EQ(s.segments.size(), 2u);
    EXPECT_EQ(s.segments[0], (DanmakuSource::Segment{300, 2}));
    EXPECT_EQ(s.segments[1], (DanmakuSource::Segment{900, 4}));
}

TEST(DanmakuSourceUnionTest, EnabledSourcesAtTheirOffsetsInTimeOrder) {
    std::vector<DanmakuSource> sources = {
        source(QStringLiteral("a"), {comment(QStringLiteral("one"), 10), comment(QStringLiteral("two"), 20)}),
        source(QStringLiteral("b"), {comment(QStringLiteral("three"), 10)}, 30),
        source(QStringLiteral("c"), {comment(QStringLiteral("four"), 1)}, -0.5),
    };
    DanmakuSourceUnion::Combined all = DanmakuSourceUnion::combine(sources);
    EXPECT_EQ(shownOf(all), (QStringList{"four@0.5", "one@10", "two@20", "three@40"}));
    EXPECT_EQ(all.shown, (std::vector<qsizetype>{2, 1, 1}));

    // Switched off, or failed: a source adds nothing and the others stay.
    sources[1].enabled = false;
    sources[2].error = Error(QStringLiteral("test"), 1, QStringLiteral("unreadable"));
    all = DanmakuSourceUnion::combine(sources);
    EXPECT_EQ(shownOf(all), (QStringList{"one@10", "two@20"}));
    EXPECT_EQ(all.shown, (std::vector<qsizetype>{2, 0, 0}));

    // None enabled: nothing, and no crash on an empty list.
    EXPECT_TRUE(DanmakuSourceUnion::combine({}).comments.empty());
}

TEST(DanmakuSourceUnionTest, ACommentTwoSourcesCarryShowsOnce) {
    std::vector<DanmakuSource> sources = {
        source(QStringLiteral("episode"),
               {comment(QStringLiteral("名场面"), 100), comment(QStringLiteral("AWSL"), 200),
                comment(QStringLiteral("again"), 300), comment(QStringLiteral("again"), 301)}),
        // The same comments 30 s early in the file, which the user shifted back.
        source(QStringLiteral("file"),
               {comment(QStringLiteral(" 名场面 "), 71.5),   // folded and trimmed alike, 1.5 s later
                comment(QStringLiteral("ａｗｓｌ"), 172.5),  // full-width and case fold alike, 2.5 s later
                comment(QStringLiteral("again"), 271),       // at the same time as one of the episode's
                comment(QStringLiteral("only here"), 10)},
               30),
    };
    const DanmakuSourceUnion::Combined all = DanmakuSourceUnion::combine(sources);
    // Past the 2 s window, a repeat is a comment of its own; within one source, repeats are
    // left for the filters' merge.
    EXPECT_EQ(shownOf(all), (QStringList{"only here@40", "名场面@100", "AWSL@200", "ａｗｓｌ@202.5",
                                         "again@300", "again@301"}));
    EXPECT_EQ(all.duplicates, 2);
    EXPECT_EQ(all.shown, (std::vector<qsizetype>{4, 2}));
}

TEST(DanmakuSourceUnionTest, TheReferenceCopyIsKeptThenTheEarlierSourceInTheList) {
    std::vector<DanmakuSource> sources = {
        source(QStringLiteral("reference"),
               {comment(QStringLiteral("cut"), 100), comment(QStringLiteral("late"), 50)}),
        // Its copies come before the reference's: still the reference's show, at its times.
        source(QStringLiteral("second"),
               {comment(QStringLiteral("cut"), 98.5), comment(QStringLiteral("late"), 48),
                comment(QStringLiteral("both"), 20), comment(QStringLiteral("both"), 21)}),
        // Earlier than the second's copy but after it in the list: the second's shows; within
        // the window of a copy left out, a comment of its own is not a duplicate of it.
        source(QStringLiteral("third"),
               {comment(QStringLiteral("both"), 19.5), comment(QStringLiteral("late"), 45.5)}),
    };
    DanmakuSourceUnion::Combined all = DanmakuSourceUnion::combine(sources);
    EXPECT_EQ(shownOf(all), (QStringList{"both@20", "both@21", "late@45.5", "late@50", "cut@100"}));
    EXPECT_EQ(all.shown, (std::vector<qsizetype>{2, 2, 1}));
    EXPECT_EQ(all.duplicates, 3);

    // With the reference off, the second leads: its copies show.
    sources[0].enabled = false;
    all = DanmakuSourceUnion::combine(sources);
    EXPECT_EQ(shownOf(all), (QStringList{"both@20", "both@21", "late@45.5", "late@48", "cut@98.5"}));
    EXPECT_EQ(all.shown, (std::vector<qsizetype>{0, 4, 1}));
}

TEST(DanmakuSourceUnionTest, TheFiltersAndTheirMergeWorkOverTheUnion) {
    const Result<BlockRule> rule = BlockRule::parse(QStringLiteral("spoiler"));
    ASSERT_TRUE(rule.ok());
    const DanmakuFilter filter({rule.value()}, {});
    std::vector<DanmakuSource> sources = {
        source(QStringLiteral("a"),
               {comment(QStringLiteral("hello"), 10), comment(QStringLiteral("spoiler"), 11)}),
        source(QStringLiteral("b"),
               {comment(QStringLiteral("hello"), 15), comment(QStringLiteral("hello"), 16),
                comment(QStringLiteral("spoiler!"), 30)}),
    };
    const std::vector<DanmakuFilter::Count> counts = DanmakuSourceUnion::count(sources, &filter);
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0].loaded, 2);
    EXPECT_EQ(counts[0].blocked, 1);
    EXPECT_EQ(counts[1].loaded, 3);
    EXPECT_EQ(counts[1].blocked, 1);

    // The other source's "hello"s are 5 s off, so not the same comment; the merge still
    // groups the three within its window, counting all of them.
    const DanmakuTable table =
        DanmakuManager::shared().makeDanmakuTable(DanmakuSourceUnion::combine(sources).comments);
    const DanmakuTable merged = DuplicateMerger::merge(table, &filter);
    ASSERT_EQ(merged.size(), 1u);
    ASSERT_EQ(merged.at(10).size(), 1u);
    EXPECT_EQ(merged.at(10).front().count(), 3);
}

TEST(DanmakuSourceTest, OffsetsAndSegmentsAsTyped) {
    const std::pair<QString, std::optional<double>> offsets[] = {
        {"12.4", 12.4},           // bare
        {"+12.4 s", 12.4},        // as shown
        {"\u221285.0 s", -85},    // with the minus sign the panel shows
        {"-85s", -85},            // as typed on a keyboard
        {"abc", std::nullopt},    // not a number
        {"", std::nullopt},       // nothing
        {"1e999", std::nullopt},  // not finite
    };
    for (const auto& [text, value] : offsets) {
        EXPECT_EQ(DanmakuSource::offsetFromText(text), value) << text.toStdString();
    }
    const std::pair<QString, std::optional<double>> clocks[] = {
        {"12:00", 720},           // minutes and seconds, as the segment rows show
        {"1:02:03", 3723},        // with hours
        {" 12:00.5 ", 720.5},     // a fraction, spaces around
        {"85", 85},               // plain seconds
        {"-1:00", std::nullopt},  // before the start
        {"12:", std::nullopt},    // unfinished
        {"", std::nullopt},       // nothing
    };
    for (const auto& [text, value] : clocks) {
        EXPECT_EQ(DanmakuSource::clockFromText(text), value) << text.toStdString();
    }
    using Segments = std::vector<DanmakuSource::Segment>;
    EXPECT_EQ(DanmakuSource::segmentsFromText(QStringLiteral("12:00 起 \u221285.0 s; 1:02:03 +3.5")),
              (Segments{{720, -85}, {3723, 3.5}}));
    EXPECT_EQ(DanmakuSource::segmentsFromText(QStringLiteral("  ")), Segments{});
    EXPECT_FALSE(DanmakuSource::segmentsFromText(QStringLiteral("12:00")).has_value());     // no offset
    EXPECT_FALSE(DanmakuSource::segmentsFromText(QStringLiteral("noon -85")).has_value());  // no time
    // What the panel shows reads back the same.
    const Segments segments{{720, -85}, {1500, 12.4}};
    EXPECT_EQ(DanmakuSource::segmentsFromText(DanmakuSource::segmentsText(segments)), segments);
}
