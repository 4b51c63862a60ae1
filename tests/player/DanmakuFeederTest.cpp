#include <gtest/gtest.h>

#include "danmaku/DanmakuManager.h"
#include "player/DanmakuFeeder.h"
#include "storage/Preferences.h"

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
    DanmakuFeeder feeder{&engine, Preferences::shared()};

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

TEST(DanmakuFeeder, ASeekWithinTheSameSecondKeepsThatSecondsDanmaku) {
    Fixture f;
    f.engine.setTime(12.1);
    f.feeder.feed();
    f.feeder.seek(12.5);
    EXPECT_TRUE(f.engine.displayedItems().empty());  // the renderer starts afresh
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

TEST(DanmakuFeeder, StartsHiddenWhenThePreferenceSaysSo) {
    Preferences::shared().isShowDanmaku.set(false);
    Fixture f;
    EXPECT_FALSE(f.feeder.isShown());
    f.engine.setTime(12.1);
    f.feeder.feed();
    EXPECT_TRUE(f.engine.displayedItems().empty());
}

}  // namespace
