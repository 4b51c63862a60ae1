#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSemaphore>
#include <QThreadPool>
#include <algorithm>
#include <atomic>

#include "danmaku/BlockRule.h"
#include "danmaku/DanmakuFilter.h"
#include "danmaku/DanmakuManager.h"
#include "danmaku/DuplicateMerger.h"
#include "session/DanmakuFeeder.h"
#include "storage/Preferences.h"
#include "support/Background.h"
#include "support/TestProfile.h"

using tovalu::test::TestProfile;

namespace {

Comment comment(const QString& message, double time, const QString& user = {}) {
    Comment c;
    c.message = message;
    c.time = time;
    c.userId = user;
    return c;
}

std::shared_ptr<const DanmakuFilter> filterOf(const QStringList& written) {
    std::vector<BlockRule> rules;
    for (const QString& text : written) {
        rules.push_back(BlockRule::parse(text).value());
    }
    return std::make_shared<const DanmakuFilter>(rules, DanmakuFilter::Types());
}

// A feeder over an engine whose clock moves only when the test says so; density full.
struct Fixture {
    qint64 nanos = 0;
    DanmakuEngine engine{[this] { return nanos; }};
    Store store{TestProfile::makeDir("store")};
    Preferences prefs{store};
    DanmakuManager danmaku{prefs};
    DanmakuFeeder feeder{&engine, prefs, danmaku};

    Fixture() {
        feeder.setDensityRandomSource([] { return 0u; });
        engine.start();
    }
    // Waits for the merged table being derived.
    void settle() { QTRY_VERIFY(!feeder.isMerging()); }
    // Plays on to t and hands over its second.
    void at(double t) {
        nanos = static_cast<qint64>(t * 1e9);
        feeder.feed();
    }
    QStringList texts() const {
        QStringList result;
        for (const DanmakuHolder& holder : engine.displayedItems()) {
            result.append(holder.item->text());
        }
        return result;
    }
};

}  // namespace

TEST(DanmakuFeeder, AFilterAppliesFromTheNextSecondAndTakesBlockedItemsOffAtOnce) {
    Fixture f;
    f.feeder.restart(DanmakuManager::shared().makeDanmakuTable(
        std::vector<Comment>{comment("好", 0.1), comment("剧透 A", 0.2), comment("spam", 0.3, "42"),
                             comment("剧透 B", 1.1), comment("好 2", 1.2)}));
    f.at(0);
    EXPECT_EQ(f.texts(), (QStringList{"好", "剧透 A", "spam"}));

    f.feeder.setFilter(filterOf({"剧透", "user:42"}));
    EXPECT_EQ(f.texts(), QStringList{"好"});  // without waiting for a second
    f.at(1);
    EXPECT_EQ(f.texts(), (QStringList{"好", "好 2"}));
    EXPECT_EQ(f.feeder.table().at(1).size(), 2u);  // the table itself keeps every comment

    f.feeder.setFilter(nullptr);
    f.feeder.seek(0);  // the second is handed over again, unfiltered
    f.feeder.feed();
    EXPECT_EQ(f.texts(), (QStringList{"好", "剧透 A", "spam"}));
}

TEST(DanmakuFeeder, MergingHandsOverOneCountedItemAndFollowsTheFilter) {
    Fixture f;
    f.feeder.restart(DanmakuManager::shared().makeDanmakuTable(
        std::vector<Comment>{comment("ＣＡＯ", 0.5), comment("cao", 0.9), comment("草", 1.1),
                             comment("草", 1.5, "42"), comment("草", 5), comment("草", 30)}));
    f.feeder.setMergeDuplicates(true);
    f.settle();
    f.at(0);
    EXPECT_EQ(f.texts(), (QStringList{"ＣＡＯ ×2"}));  // "ＣＡＯ" and "cao" read the same

    f.feeder.setFilter(filterOf({"user:42"}));
    f.settle();
    f.at(1);
    EXPECT_EQ(f.texts(), (QStringList{"ＣＡＯ ×2", "草 ×2"}));  // the blocked sender's repeat does not count

    f.feeder.setMergeDuplicates(false);
    f.at(5);
    EXPECT_EQ(f.texts().last(), "草");
    EXPECT_EQ(f.feeder.table().size(), 4u);  // seconds 0, 1, 5 and 30, as they came
}

TEST(DanmakuFeeder, MergesOnAWorkerAndDropsAResultOvertakenByANewTable) {
    // At least two workers, so that the second merge runs while the first is held.
    Background::pool().setMaxThreadCount(std::max(2, Background::pool().maxThreadCount()));
    Fixture f;
    QSemaphore release;
    std::atomic<int> calls{0};
    f.feeder.setMergeFunction([&](const DanmakuTable& table, const DanmakuFilter* filter) {
        ++calls;
        // The first table's merge (the only table with a third second) is held until the second's
        // is done. Which worker calls first is up to the pool, so the table says which merge it is.
        if (table.contains(3)) {
            EXPECT_TRUE(release.tryAcquire(1, 10000));
        }
        return DuplicateMerger::merge(table, filter);
    });
    f.feeder.restart(DanmakuManager::shared().makeDanmakuTable(
        std::vector<Comment>{comment("草", 0.1), comment("草", 0.5), comment("好", 3)}));
    f.feeder.setMergeDuplicates(true);
    EXPECT_TRUE(f.feeder.isMerging());
    f.at(0);
    EXPECT_EQ(f.texts(), (QStringList{"草", "草"}));  // the table as it came, until the merge comes

    f.feeder.setTable(DanmakuManager::shared().makeDanmakuTable(
        std::vector<Comment>{comment("好", 0.2), comment("ｈａｏ", 0.4), comment("hao", 0.6)}));
    f.settle();
    f.feeder.seek(0);
    f.feeder.feed();
    EXPECT_EQ(f.texts(), (QStringList{"好", "ｈａｏ ×2"}));

    // The first table's merge finishes now; its result must not replace the second's.
    release.release();
    ASSERT_TRUE(Background::pool().waitForDone(10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls.load(), 2);
    f.feeder.seek(0);
    f.feeder.feed();
    EXPECT_EQ(f.texts(), (QStringList{"好", "ｈａｏ ×2"}));
    EXPECT_FALSE(f.feeder.isMerging());
}
