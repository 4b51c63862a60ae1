#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>

#include "danmaku/DanmakuAligner.h"
#include "danmaku/DanmakuSource.h"
#include "danmaku/DanmakuSourceUnion.h"

namespace {

constexpr double kLength = 24 * 60;

// A comment text as viewers write them: a few ideographs, mostly unique, and now and then
// one of the short cries everyone repeats.
QString text(std::mt19937& random) {
    static const QStringList cries = {"233", "哈哈哈", "awsl", "前方高能", "泪目", "草"};
    if (random() % 10 == 0) {
        return cries[static_cast<int>(random() % cries.size())];
    }
    QString t;
    const int length = 3 + static_cast<int>(random() % 6);
    for (int i = 0; i < length; ++i) {
        t += QChar(static_cast<char16_t>(0x4E00 + random() % 3000));
    }
    return t;
}

std::vector<Comment> episode(unsigned seed, int count, double length = kLength) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> at(0, length);
    std::vector<Comment> comments;
    for (int i = 0; i < count; ++i) {
        Comment c;
        c.time = at(random);
        c.message = text(random);
        comments.push_back(c);
    }
    return comments;
}

// Another source of the same episode: a share of the reference's comments, each moved from
// video time v to where the other release has it (absent: the other release lacks that
// moment), with a little jitter, among comments of its own.
std::vector<Comment> sourceOf(const std::vector<Comment>& reference,
                              const std::function<std::optional<double>(double)>& move, unsigned seed,
                              double shared = 0.3) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_real_distribution<double> jitter(-0.15, 0.15);
    std::vector<Comment> comments = episode(seed + 1000, static_cast<int>(reference.size() / 2));
    for (const Comment& c : reference) {
        if (unit(random) >= shared) {
            continue;
        }
        if (const std::optional<double> time = move(c.time)) {
            Comment moved = c;
            moved.time = *time + jitter(random);
            comments.push_back(moved);
        }
    }
    return comments;
}

}  // namespace

TEST(DanmakuAlignerTest, RecoversShiftsCutsAndInsertedScenes) {
    const std::vector<Comment> reference = episode(7, 6000);
    struct Case {
        const char* what;
        std::function<std::optional<double>(double)> move;  // video time to the other source's time
        double offset;                                      // expected base offset
        std::vector<DanmakuSource::Segment> segments;       // expected segments
    };
    const Case cases[] = {
        {"one second late in the video", [](double v) { return v - 1; }, 1, {}},
        {"12.4 s early", [](double v) { return v + 12.4; }, -12.4, {}},
        {"193 s late, beyond what other players allow", [](double v) { return v - 193; }, 193, {}},
        {"twenty minutes late", [](double v) { return v - 1200; }, 1200, {}},
        {"twenty minutes early", [](double v) { return v + 1200; }, -1200, {}},
        // The other release has 85 s more at 12:00 (this one cut them): later on, its comments
        // come 85 s late.
        {"an 85 s cut at 12:00", [](double v) { return v < 720 ? v : v + 85; }, 0, {{720, -85}}},
        // This release inserted a 90 s recap at 12:00 that the other lacks.
        {"a recap inserted at 12:00",
         [](double v) -> std::optional<double> {
             if (v < 720) {
                 return v;
             }
             if (v < 810) {
                 return std::nullopt;
             }
             return v - 90;
         },
         0,
         {{720, 90}}},
        // Shifted and cut at once.
        {"30 s early with a cut at 10:00",
         [](double v) { return v < 600 ? v + 30 : v + 30 + 60; },
         -30,
         {{600, -90}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Comment> other = sourceOf(reference, c.move, 11);
        const DanmakuAligner::Alignment found = DanmakuAligner::align(reference, other);
        ASSERT_TRUE(found.found) << found.description().toStdString();
        EXPECT_NEAR(found.offset, c.offset, 0.5);
        EXPECT_GE(found.matches, 500);
        ASSERT_EQ(found.segments.size(), c.segments.size()) << found.description().toStdString();
        for (size_t i = 0; i < c.segments.size(); ++i) {
            EXPECT_NEAR(found.segments[i].offset, c.segments[i].offset, 0.5);
            // Where the stretch begins: the next comment after the change, at ~4 per second.
            EXPECT_NEAR(found.segments[i].from, c.segments[i].from, 3);
        }

        // Applied, the two sources meet: the other's shared comments fold into the reference's.
        DanmakuSource aligned;
        aligned.offset = found.offset;
        aligned.setSegments(found.segments);
        aligned.comments = std::make_shared<const std::vector<Comment>>(other);
        DanmakuSource first;
        first.comments = std::make_shared<const std::vector<Comment>>(reference);
        const DanmakuSourceUnion::Combined union_ = DanmakuSourceUnion::combine({first, aligned});
        EXPECT_GE(union_.duplicates, found.matches * 9 / 10);
    }
}

TEST(DanmakuAlignerTest, RefusesSourcesThatShareTooLittle) {
    const std::vector<Comment> reference = episode(7, 6000);
    // Another episode altogether: only the common cries meet, at random times.
    const DanmakuAligner::Alignment unrelated = DanmakuAligner::align(reference, episode(99, 6000));
    EXPECT_FALSE(unrelated.found) << unrelated.description().toStdString();
    EXPECT_FALSE(unrelated.description().isEmpty());

    // A handful of shared comments is not enough to believe an offset.
    const std::vector<Comment> few(reference.begin(), reference.begin() + 10);
    EXPECT_FALSE(DanmakuAligner::align(reference, few).found);
    EXPECT_FALSE(DanmakuAligner::align({}, reference).found);
    EXPECT_FALSE(DanmakuAligner::align(reference, {}).found);
}

TEST(DanmakuAlignerTest, DescribesWhatItFound) {
    DanmakuAligner::Alignment alignment;
    alignment.found = true;
    alignment.offset = 12.4;
    alignment.matches = 318;
    EXPECT_EQ(alignment.description(), QStringLiteral("+12.4 s，匹配 318 条"));
    alignment.offset = 0;
    alignment.segments = {{720, -85}};
    EXPECT_EQ(alignment.description(), QStringLiteral("0.0 s，匹配 318 条；12:00 起 \u221285.0 s"));
}
