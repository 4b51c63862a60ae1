// The density curve's numbers: which comments count where, and the curve made of them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "danmaku/BlockRule.h"
#include "danmaku/DanmakuDensity.h"
#include "danmaku/DanmakuFilter.h"

namespace {

struct Spec {
    double time;
    QString message = QStringLiteral("好");
    Comment::Mode mode = Comment::Mode::normal;
};

DanmakuTable tableOf(const std::vector<Spec>& specs) {
    DanmakuTable table;
    for (const Spec& spec : specs) {
        Comment c;
        c.time = spec.time;
        c.message = spec.message;
        c.mode = spec.mode;
        table[static_cast<quint64>(spec.time)].emplace_back(c);
    }
    return table;
}

DanmakuFilter filterOf(const QStringList& written, DanmakuFilter::Types types = {}) {
    std::vector<BlockRule> rules;
    for (const QString& text : written) rules.push_back(BlockRule::parse(text).value());
    return DanmakuFilter(rules, types);
}

TEST(DanmakuDensity, CountsWhatShowsInEachBucketOfTheEpisode) {
    const DanmakuFilter blockSpoiler = filterOf({QStringLiteral("剧透")});
    DanmakuFilter::Types noTop;
    noTop.top = false;
    const DanmakuFilter hideTop = filterOf({}, noTop);
    struct Case {
        const char* what;
        std::vector<Spec> specs;
        const DanmakuFilter* filter;
        double offset;
        double length;
        std::vector<double> expected;
    };
    const std::vector<Case> cases = {
        // Nothing loaded: a flat line across the episode.
        {"empty table", {}, nullptr, 0, 20, {0, 0, 0, 0}},
        // The length is what the buckets span: without one there is nothing to lay them on.
        {"length unknown", {{1}, {2}}, nullptr, 0, 0, {}},
        {"length not a number", {{1}}, nullptr, 0, std::nan(""), {}},
        // 0 ≤ t < 5 is the first bucket, 5 itself the second.
        {"all in one bucket", {{0}, {1.5}, {4.99}, {3}}, nullptr, 0, 20, {4, 0, 0, 0}},
        {"bucket edges", {{4.999}, {5}, {19.9}}, nullptr, 0, 20, {1, 1, 0, 1}},
        // A last bucket shorter than the others still counts its own.
        {"short last bucket", {{21}}, nullptr, 0, 22, {0, 0, 0, 0, 1}},
        // What the block list or the kinds shown hide does not count.
        {"block rule",
         {{1, QStringLiteral("前方剧透")}, {2, QStringLiteral("好")}, {7, QStringLiteral("剧透了")}},
         &blockSpoiler,
         0,
         10,
         {1, 0}},
        {"kinds hidden",
         {{1, QStringLiteral("a"), Comment::Mode::top}, {2, QStringLiteral("b"), Comment::Mode::normal}},
         &hideTop,
         0,
         10,
         {1, 0}},
        // The global offset shows every comment later; what it moves past either end counts
        // nowhere.
        {"offset", {{1}, {6}, {9}}, nullptr, 5, 10, {0, 1}},
        {"negative offset", {{1}, {6}}, nullptr, -2, 10, {1, 0}},
        {"past the end", {{10}, {12}}, nullptr, 0, 10, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DanmakuDensity::counts(tableOf(c.specs), c.filter, c.offset, c.length, 5), c.expected)
            << c.what;
    }
}

TEST(DanmakuDensity, TheCurveIsSmoothAndPeaksAtOne) {
    // One lively bucket: the highest point stays there, its neighbours rise towards it.
    const std::vector<double> curve = DanmakuDensity::smooth({0, 0, 0, 12, 0, 0, 0, 0});
    ASSERT_EQ(curve.size(), 8u);
    EXPECT_DOUBLE_EQ(curve[3], 1.0);
    EXPECT_GT(curve[2], 0.2);
    EXPECT_GT(curve[4], 0.2);
    EXPECT_LT(curve[2], 1.0);
    EXPECT_GT(curve[2], curve[1]);
    EXPECT_GT(curve[1], curve[0]);
    EXPECT_DOUBLE_EQ(curve[7], 0.0);
    // No danmaku at all stays flat, and nothing divides by zero.
    EXPECT_EQ(DanmakuDensity::smooth({0, 0, 0}), (std::vector<double>{0, 0, 0}));
    EXPECT_TRUE(DanmakuDensity::smooth({}).empty());
    // Evenly busy stays evenly busy, at the edges too.
    for (double v : DanmakuDensity::smooth({3, 3, 3, 3})) EXPECT_DOUBLE_EQ(v, 1.0);
}

TEST(DanmakuDensity, ALongEpisodeHasNoMorePointsThanTheBound) {
    EXPECT_DOUBLE_EQ(DanmakuDensity::bucketSeconds(24 * 60), DanmakuDensity::kBucketSeconds);
    EXPECT_DOUBLE_EQ(DanmakuDensity::bucketSeconds(0), DanmakuDensity::kBucketSeconds);
    const double tenHours = 10 * 3600;
    EXPECT_EQ(DanmakuDensity::curve(tableOf({{1}, {tenHours - 1}}), nullptr, 0, tenHours).size(),
              size_t(DanmakuDensity::kMostBuckets));
    // A 24-minute episode: one point per five seconds.
    EXPECT_EQ(DanmakuDensity::curve(tableOf({{1}}), nullptr, 0, 24 * 60).size(), 288u);
}

}  // namespace
