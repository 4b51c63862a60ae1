/*
 * Checks a cache of drawn danmaku text by comparing the addresses of the pixels it returns. An
 * equal address means the stored sprite was shared, a different one means a new drawing. The first
 * test varies one property of the look at a time, the second fills a cache of two to see which
 * entry leaves.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <memory>

#include "danmaku/render/DanmakuSpriteCache.h"
#include "danmaku/render/ScrollDanmaku.h"

namespace {

std::shared_ptr<ScrollDanmaku> item(const QString& text, QColor color = Qt::white, int pixels = 20,
                                    int style = 1) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    return std::make_shared<ScrollDanmaku>(text, color, font, style, 1);
}

}  // namespace

TEST(DanmakuSpriteCache, ARepeatSharesThePixelsAndAnyChangeOfLookDrawsAnew) {
    DanmakuSpriteCache cache;
    const DanmakuSprite first = cache.sprite(*item(QStringLiteral("233")), 1);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(cache.sprite(*item(QStringLiteral("233")), 1).image().constBits(), first.image().constBits());

    // Each row differs from the first sprite in one respect, so a failure names the property that
    // the cache lookup overlooks.
    struct Row {
        const char* what;
        std::shared_ptr<ScrollDanmaku> other;
        qreal dpr;
    };
    const Row rows[] = {
        {"another text", item(QStringLiteral("2333")), 1},
        {"another colour", item(QStringLiteral("233"), Qt::red), 1},
        {"another size", item(QStringLiteral("233"), Qt::white, 30), 1},
        {"no outline", item(QStringLiteral("233"), Qt::white, 20, 0), 1},
        {"another device pixel ratio", item(QStringLiteral("233")), 2},
    };
    for (const Row& row : rows) {
        EXPECT_NE(cache.sprite(*row.other, row.dpr).image().constBits(), first.image().constBits())
            << row.what;
    }
    // One entry for the first "233" and one for each of the five rows; the repeated lookup added
    // none.
    EXPECT_EQ(cache.size(), 6);
}

TEST(DanmakuSpriteCache, HoldsAtMostItsCapacityAndLetsTheLeastRecentlyUsedGo) {
    DanmakuSpriteCache cache(2);
    const auto a = item(QStringLiteral("a"));
    const auto b = item(QStringLiteral("b"));
    const auto c = item(QStringLiteral("c"));
    const uchar* aBits = cache.sprite(*a, 1).image().constBits();
    cache.sprite(*b, 1);
    EXPECT_EQ(cache.sprite(*a, 1).image().constBits(), aBits);     // a is now the most recent
    const uchar* cBits = cache.sprite(*c, 1).image().constBits();  // b goes
    EXPECT_EQ(cache.size(), 2);
    // The size alone would also be 2 if the wrong entry had gone, so both expected survivors are
    // looked up again.
    EXPECT_EQ(cache.sprite(*a, 1).image().constBits(), aBits);
    EXPECT_EQ(cache.sprite(*c, 1).image().constBits(), cBits);
}
