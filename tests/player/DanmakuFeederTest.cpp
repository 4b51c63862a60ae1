#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "danmaku/DanmakuManager.h"
#include "danmaku/render/ScrollDanmaku.h"
#include "session/DanmakuFeeder.h"
#include "storage/Preferences.h"
#include "storage/Store.h"

namespace {

Comment comment(double time) {
    Comment c;
    c.time = time;
    c.message = QStringLiteral("弹幕");
    return c;
}

// The feeder over an engine whose clock moves only when the test sets it.
struct Fixture {
    qint64 nanos = 0;
    DanmakuEngine engine{[this] { return nanos; }};
    DanmakuFeeder feeder{&engine, Preferences::shared(), DanmakuManager::shared()};

    Fixture() {
        feeder.setDensityRandomSource([] { return 0u; });  // every draw keeps its danmaku
        feeder.restart(
            DanmakuManager::shared().makeDanmakuTable(QList<Comment>{comment(12.2), comment(12.7)}));
    }
};

TEST(DanmakuFeeder, HandsEachSecondOverOnce) {
    Fixture f;
    f.engine.setTime(12.1);
    f.feeder.feed();
    EXPECT_EQ(f.engine.displayedItems().size(), 2u);
    f.feeder.feed();
    EXPECT_EQ(f.engine.displayedItems().size(), 2u);
    EXPECT_EQ(f.feeder.danmakuTime(), std::optional<quint64>(12));
}

// A busy second costs the store nothing: the feeder's density and the items' style were taken
// when they last changed.
TEST(DanmakuFeeder, HandingOverAThousandDanmakuReadsNoPreference) {
    Fixture f;
    QList<Comment> busy;
    for (int i = 0; i < 1000; ++i) {
        busy.append(comment(20 + i * 0.0009));
    }
    f.feeder.setTable(DanmakuManager::shared().makeDanmakuTable(busy));
    f.engine.setTime(20.0);
    const quint64 reads = Preferences::shared().store().readCount();
    f.feeder.feed();
    EXPECT_EQ(f.engine.displayedItems().size(), 1000u);
    f.feeder.seek(20.5);  // the look back after a seek takes the speed: from the style too
    EXPECT_EQ(Preferences::shared().store().readCount(), reads);
}

TEST(DanmakuFeeder, ASeekWithinTheSameSecondKeepsThatSecondsDanmaku) {
    Fixture f;
    f.engine.setTime(12.1);
    f.feeder.feed();
    f.feeder.seek(12.5);
    // The renderer starts afresh with that second, handed over at once.
    EXPECT_EQ(f.engine.displayedItems().size(), 2u);
    f.feeder.feed();
    EXPECT_EQ(f.engine.displayedItems().size(), 2u);
    // And seeking to exactly where it is hands it over once, not twice.
    f.feeder.seek(f.engine.time());
    f.feeder.feed();
    EXPECT_EQ(f.engine.displayedItems().size(), 2u);
}

TEST(DanmakuFeeder, ANewTableStartsWithTheNextSecond) {
    Fixture f;
    f.engine.setTime(12.1);
    f.feeder.feed();
    f.feeder.setTable(
        DanmakuManager::shared().makeDanmakuTable(QList<Comment>{comment(12.4), comment(13.1)}));
    f.feeder.feed();
    EXPECT_EQ(f.engine.displayedItems().size(), 2u);
    f.engine.setTime(13.0);  // the clock moved on: the renderer starts that second afresh
    f.feeder.feed();
    ASSERT_EQ(f.engine.displayedItems().size(), 1u);
    EXPECT_DOUBLE_EQ(f.engine.displayedItems().front().item->time(), 13.1);
}

TEST(DanmakuFeeder, HiddenDanmakuAreNeitherHandedOverNorLaidOut) {
    Fixture f;
    f.engine.setTime(12.1);
    f.engine.start();
    f.feeder.feed();
    ASSERT_EQ(f.engine.displayedItems().size(), 2u);

    f.feeder.setShown(false);
    EXPECT_TRUE(f.engine.displayedItems().empty());
    EXPECT_FALSE(f.engine.isRepainting());
    f.engine.setTime(12.9);  // a tick of the same second, handed over again if shown
    f.feeder.feed();
    EXPECT_TRUE(f.engine.displayedItems().empty());

    // Shown again: the current second comes back at the next tick.
    f.feeder.setShown(true);
    f.feeder.feed();
    EXPECT_EQ(f.engine.displayedItems().size(), 2u);
}

TEST(DanmakuFeeder, ASeekShowsAtOnceWhatIsOnItsWayAtTheNewTime) {
    // On an 800-point view a scrolling comment moves 125 points a second.
    const double speed = (800 + DanmakuEngine::kReferenceWidth) / DanmakuEngine::kBaseDuration;
    auto at = [](double time, Comment::Mode mode) {
        Comment c = comment(time);
        c.mode = mode;
        return c;
    };
    const QList<Comment> comments = {
        at(12.0, Comment::Mode::normal),  // 8 s before 20: crossed long ago
        at(17.0, Comment::Mode::normal),  // 3 s into its crossing at 20
        at(20.0, Comment::Mode::normal),  // starts at 20
        at(20.5, Comment::Mode::normal),  // still to come at 20
        at(18.5, Comment::Mode::top),     // 1.5 s of its 3 left at 20
        at(16.5, Comment::Mode::bottom),  // gone at 19.5
    };
    struct Case {
        const char* what;
        double from;
        double to;
        std::map<double, double> x;  // comment time to where it stands (left edge, or centre when fixed)
        size_t waiting;              // handed over, not on screen yet
    };
    const Case cases[] = {
        {"forward, onto a second's start", 0, 20, {{17.0, 800 - 3 * speed}, {20.0, 800}, {18.5, 400}}, 1},
        {"backward, onto the same", 60, 20, {{17.0, 800 - 3 * speed}, {20.0, 800}, {18.5, 400}}, 1},
        {"into the middle of a second, past one that came in it",
         0,
         20.75,
         {{17.0, 800 - 3.75 * speed}, {20.0, 800 - 0.75 * speed}, {20.5, 800 - 0.25 * speed}, {18.5, 400}},
         0},
        {"where nothing is on its way", 0, 40, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.engine.setViewSize(QSizeF(800, 400));
        f.feeder.restart(DanmakuManager::shared().makeDanmakuTable(comments));
        f.feeder.seek(c.from);
        f.feeder.seek(c.to);  // no tick of the video needed
        std::map<double, double> shown;
        for (const auto& entry : f.engine.frame(c.to)) {
            const bool scrolling = dynamic_cast<ScrollDanmaku*>(entry.item.get());
            shown[entry.item->time()] = scrolling ? entry.rect.x() : entry.rect.center().x();
        }
        ASSERT_EQ(shown.size(), c.x.size());
        for (const auto& [time, x] : c.x) {
            ASSERT_TRUE(shown.count(time)) << time;
            EXPECT_NEAR(shown[time], x, 1e-6) << time;
        }
        EXPECT_EQ(f.engine.displayedItems().size(), c.x.size() + c.waiting);
        EXPECT_EQ(f.engine.droppedCount(), 0u);
        // A tick of the same second hands nothing over again.
        f.feeder.feed();
        EXPECT_EQ(f.engine.displayedItems().size(), c.x.size() + c.waiting);
    }
}

TEST(DanmakuFeeder, ASeekLooksBackFarEnoughForTheSlowestCrossing) {
    struct Case {
        double speed;
        int seconds;
    };
    const Case cases[] = {
        {1, 16},     // twice the base crossing
        {3, 6},      // fast: a little more than the crossing, never less than a fixed life
        {100, 3},    // faster still: a fixed item's life
        {0.5, 32},   // slow
        {0.01, 64},  // a crawl: bounded
        {-1, 16},    // nonsense counts as 1
        {std::numeric_limits<double>::quiet_NaN(), 16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DanmakuFeeder::catchUpSeconds(c.speed), c.seconds) << c.speed;
    }
}

TEST(DanmakuFeeder, StartsHiddenWhenThePreferenceSaysSo) {
    Preferences::shared().isShowDanmaku.set(false);
    Fixture f;
    EXPECT_FALSE(f.feeder.isShown());
    f.engine.setTime(12.1);
    f.feeder.feed();
    EXPECT_TRUE(f.engine.displayedItems().empty());
}

}  // namespace
