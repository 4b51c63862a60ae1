/*
 * Drives a DanmakuEngine through its public calls on a hand-moved clock and checks where items
 * stand, when they leave, which are dropped and what is painted. Items built by the two helper
 * functions go in through sendDanmaku, and asking for a frame at a given time is what lays out the
 * due ones, so drop counts are read after a frame. Frame times rise as a test goes on, since an
 * item past its end is let go. Expected places come from the engine's own constants, while line
 * heights and text widths are read from returned rectangles, which keeps the numbers independent
 * of the installed font.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QPainter>
#include <QRegion>
#include <cmath>
#include <map>
#include <optional>
#include <random>

#include "danmaku/render/DanmakuEngine.h"
#include "danmaku/render/FixedDanmaku.h"
#include "danmaku/render/ScrollDanmaku.h"

namespace {

// The engine's clock counts in nanoseconds, while media times are in seconds.
constexpr qint64 kSecond = 1'000'000'000;

// The size is set in pixels, not points, so the line height does not follow the screen's DPI.
// Where the family is missing Qt substitutes another, which is why tests measure items instead of
// assuming widths.
QFont testFont(int pixels = 20) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    return font;
}

// The time is the media second at which the item's left edge stands at the right edge of the view.
// It may be negative or already past, in which case the item is placed part of the way across.
std::shared_ptr<ScrollDanmaku> scroll(double time, const QString& text = QStringLiteral("scrolling"),
                                      QColor color = Qt::white, int pixels = 20) {
    auto item = std::make_shared<ScrollDanmaku>(text, color, testFont(pixels), 1, 1);
    item->setTime(time);
    return item;
}

// The life is in seconds, counted from the item's time: one at 0 with a life of 3 is still there
// at 2.95 and gone at 3.05.
std::shared_ptr<FixedDanmaku> fixed(double time, FixedDanmaku::Position position, double life = 3,
                                    const QString& text = QStringLiteral("fixed"), QColor color = Qt::white) {
    auto item = std::make_shared<FixedDanmaku>(text, color, testFont(), 1, static_cast<int>(position), life);
    item->setTime(time);
    return item;
}

// An engine on a clock that moves only when the test says so.
struct Fixture {
    // Declared before the engine so that it is initialised first, as the engine's clock reads it.
    // The lambda keeps this object's address, so a Fixture has to stay where it was built.
    qint64 nanos = 0;
    DanmakuEngine engine{[this] { return nanos; }};

    // The size has to be known before the first frame, because the lanes and the right edge that
    // items start from both follow from it.
    explicit Fixture(int width = 800, int height = 300) { engine.setViewSize(QSizeF(width, height)); }
    // Moves the clock and nothing else: no event is processed and no frame is laid out until the
    // test asks. A run of 0.5 adds 500,000,000 nanoseconds.
    void run(double seconds) { nanos += static_cast<qint64>(seconds * kSecond); }
};

// Runs the event loop until the condition holds, so that the engine's repaint timer gets its turn.
// The five-second limit is real time, apart from the fixture's clock, and running out gives false
// instead of hanging the test.
bool waitFor(const std::function<bool()>& condition) {
    QElapsedTimer deadline;
    deadline.start();
    while (!condition()) {
        if (deadline.elapsed() > 5000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

}  // namespace

TEST(DanmakuEngine, ClockFollowsStartPauseWritesRateAndOffset) {
    Fixture f;
    DanmakuEngine& engine = f.engine;
    EXPECT_DOUBLE_EQ(engine.time(), 0);
    f.run(1);
    EXPECT_DOUBLE_EQ(engine.time(), 0);  // not started
    engine.start();
    EXPECT_TRUE(engine.isStarted());
    f.run(2);
    EXPECT_NEAR(engine.time(), 2, 1e-9);
    // A new rate counts from the moment it is set: 2 seconds at rate 1 plus 1 second at rate 2
    // reads 4. Applied to the whole run it would read 6.
    engine.setRate(2);
    f.run(1);
    EXPECT_NEAR(engine.time(), 4, 1e-9);
    engine.pause();
    EXPECT_FALSE(engine.isStarted());
    f.run(5);
    EXPECT_NEAR(engine.time(), 4, 1e-9);
    // Writing the time while paused moves the clock without starting it. The later start counts on
    // from 10, so half a second at rate 2 gives 11.
    engine.setTime(10);
    EXPECT_NEAR(engine.time(), 10, 1e-9);
    engine.start();
    f.run(0.5);
    EXPECT_NEAR(engine.time(), 11, 1e-9);  // still at rate 2

    // A positive offset holds danmaku back: what is read is the media time less the offset.
    engine.setOffsetTime(3);
    EXPECT_NEAR(engine.time(), 8, 1e-9);
    // The time written is the media time, before the offset: 20 with an offset of 3 reads 17. The
    // offset of -2 that follows replaces the 3 and is not added to it, so the same 20 reads 22.
    engine.setTime(20);
    EXPECT_NEAR(engine.time(), 17, 1e-9);
    engine.setOffsetTime(-2);
    EXPECT_NEAR(engine.time(), 22, 1e-9);

    // Nonsense is ignored.
    engine.setRate(0);
    // NaN compares false with everything, so a plain test for zero or less would let it through,
    // and once stored it would turn every later time into NaN.
    engine.setRate(std::numeric_limits<double>::quiet_NaN());
    engine.setTime(std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ(engine.rate(), 2);
    EXPECT_NEAR(engine.time(), 22, 1e-9);
}

TEST(DanmakuEngine, ScrollsAtOneSpeedWhateverTheWidthAndPlacesLateItemsWhereTheyWouldBe) {
    Fixture f;
    auto shortItem = scroll(0, "hi");
    auto longItem = scroll(0, "a much longer line of danmaku text");
    auto late = scroll(-2, "late");
    auto gone = scroll(-100, "gone");
    auto future = scroll(5, "future");
    for (const auto& item : {shortItem, longItem, late, gone, future}) {
        f.engine.sendDanmaku(item);
    }
    // Pixels a second, from the view's width plus a fixed reference width. The text's own width is
    // not in it, so short and long lines keep their distance from each other.
    const double speed = (800 + DanmakuEngine::kReferenceWidth) / DanmakuEngine::kBaseDuration;
    // Keyed by item, so the checks do not rest on the order of the frame. Each call also lays out
    // what is due and lets go of what has left, so the times passed in have to rise.
    auto at = [&](double t) {
        std::map<BaseDanmaku*, QRectF> rects;
        for (const auto& item : f.engine.frame(t)) {
            rects[item.item.get()] = item.rect;
        }
        return rects;
    };
    auto first = at(1);
    // The short, the long and the late item. The one from -100 crossed long ago and the one at 5
    // is not due yet.
    ASSERT_EQ(first.size(), 3u);
    EXPECT_NEAR(first[shortItem.get()].x(), 800 - speed, 1e-6);
    EXPECT_NEAR(first[longItem.get()].x(), 800 - speed, 1e-6);
    // It started at -2, so at 1 it has been under way for 3 seconds, although it was sent only
    // now.
    EXPECT_NEAR(first[late.get()].x(), 800 - 3 * speed, 1e-6);
    EXPECT_FALSE(first.count(future.get()));
    EXPECT_EQ(f.engine.droppedCount(), 0u);
    // Items still waiting for their time are counted here as well: three on screen and one to
    // come.
    EXPECT_EQ(f.engine.displayedItems().size(), 4u);  // gone was never shown

    auto later = at(4.5);
    EXPECT_NEAR(later[shortItem.get()].x(), 800 - 4.5 * speed, 1e-6);
    EXPECT_NEAR(later[longItem.get()].x(), 800 - 4.5 * speed, 1e-6);
    EXPECT_FALSE(later.count(future.get()));
    // Due at 5 but first laid out at 5.5, the item is put half a second into its crossing and not
    // at the right edge.
    auto afterFuture = at(5.5);
    ASSERT_TRUE(afterFuture.count(future.get()));
    EXPECT_NEAR(afterFuture[future.get()].x(), 800 - 0.5 * speed, 1e-6);

    // Each leaves once its right edge has passed the left side of the view.
    const double shortEnd = (800 + first[shortItem.get()].width()) / speed;
    // The last moment is where x plus the width reaches 0, that is, after travelling the view's
    // width plus the item's own.
    EXPECT_TRUE(at(shortEnd - 0.01).count(shortItem.get()));
    EXPECT_FALSE(at(shortEnd + 0.01).count(shortItem.get()));
}

TEST(DanmakuEngine, SpeedAndFontChangesTakeEffectWithoutJumps) {
    Fixture f;
    auto item = scroll(0);
    f.engine.sendDanmaku(item);
    const QRectF before = f.engine.frame(1)[0].rect;
    item->setSpeed(2);
    const QRectF faster = f.engine.frame(1)[0].rect;
    // Both frames ask for the same moment, so the item may not have moved. Recomputing its place
    // from its start with the doubled speed would throw it a whole second's travel further left.
    EXPECT_NEAR(faster.x(), before.x(), 1e-6);
    const double speed = 2 * (800 + DanmakuEngine::kReferenceWidth) / DanmakuEngine::kBaseDuration;
    // From the place it held at 1, the item goes on at the doubled speed for half a second.
    EXPECT_NEAR(f.engine.frame(1.5)[0].rect.x(), before.x() - 0.5 * speed, 1e-6);

    const QRectF small = f.engine.frame(1.5)[0].rect;
    item->setFont(testFont(40));
    const QRectF large = f.engine.frame(1.5)[0].rect;
    // A new font is measured again but keeps the left edge. The font doubles from 20 to 40 pixels,
    // and the factor of 1.6 leaves room for rounding in the measured sizes.
    EXPECT_NEAR(large.x(), small.x(), 1e-6);
    EXPECT_GT(large.height(), small.height() * 1.6);
    EXPECT_GT(large.width(), small.width() * 1.6);
}

TEST(DanmakuEngine, NoTwoItemsOnScreenOverlap) {
    Fixture f(640, 240);
    // The seed is fixed, so with the same standard library a failing run can be repeated exactly.
    std::mt19937 random(20240601);
    std::uniform_real_distribution<double> unit(0, 1);
    const QStringList texts = {"a", "short", "弹幕来了", "a somewhat longer comment", "WWWWWWWWWW", "!!"};
    const QRectF view(0, 0, 640, 240);
    double t = 0;
    // The most items seen inside the view in one frame. Checked at the end, as an almost empty
    // view would pass the overlap checks without proving much.
    size_t shown = 0;
    // 600 steps of 0.05 make 30 seconds, long enough for lanes to fill, empty and be used again.
    for (int step = 0; step < 600; ++step) {
        t += 0.05;
        // Bursts: mostly quiet, sometimes a flood within the coming second.
        const int burst =
            unit(random) < 0.1 ? static_cast<int>(unit(random) * 40) : (unit(random) < 0.5 ? 1 : 0);
        // One step in ten brings 0 to 39 items, about 45 in a hundred bring a single one, and the
        // rest bring none.
        for (int i = 0; i < burst; ++i) {
            // The random value stays below 1, so cutting off the fraction gives an index from 0 to
            // 5 for the six texts.
            const QString text = texts[static_cast<int>(unit(random) * texts.size())];
            const QColor color = QColor::fromHsvF(unit(random), 1, 1);
            // From 0.3 seconds before the current time to 0.7 after it, so some items come late
            // and are placed partly across while others have to wait.
            const double when = t + unit(random) - 0.3;
            // Six in ten scroll; the others are split evenly between top and bottom.
            const double kind = unit(random);
            std::shared_ptr<BaseDanmaku> item;
            if (kind < 0.6) {
                auto s = std::make_shared<ScrollDanmaku>(
                    text, color, testFont(16 + static_cast<int>(unit(random) * 3) * 4), 1,
                    unit(random) < 0.9 ? 1 : 2);
                // Speeds from 0.5 to 3 let a fast item come up behind a slow one in the same lane.
                // A free spot at the right edge is then not enough: the whole crossing has to stay
                // clear.
                s->setSpeed(0.5 + unit(random) * 2.5);
                item = s;
            } else {
                const auto position =
                    kind < 0.8 ? FixedDanmaku::Position::top : FixedDanmaku::Position::bottom;
                item = std::make_shared<FixedDanmaku>(text, color, testFont(), 1, static_cast<int>(position),
                                                      1 + unit(random) * 4);
            }
            item->setTime(when);
            f.engine.sendDanmaku(item);
        }
        const auto frame = f.engine.frame(t);
        std::vector<QRectF> visible;
        for (const auto& entry : frame) {
            // The vertical bounds hold for every item of the frame, including those that stand
            // outside the view to the left or right.
            ASSERT_GE(entry.rect.top(), -1e-6);
            ASSERT_LE(entry.rect.bottom(), view.bottom() + 1e-6);
            // Items that stand wholly outside the view are left out, since an overlap there cannot
            // be seen.
            if (entry.rect.intersects(view)) {
                visible.push_back(entry.rect);
            }
        }
        shown = std::max(shown, visible.size());
        // Fixed and scrolling items included: neither prints over the other.
        for (size_t i = 0; i < visible.size(); ++i) {
            for (size_t j = i + 1; j < visible.size(); ++j) {
                // Neighbouring lanes share an edge, and rounding can turn that into a sliver. Two
                // items overlap only if both the width and the height of the common part are more
                // than that.
                const QRectF overlap = visible[i].intersected(visible[j]);
                ASSERT_TRUE(overlap.width() < 1e-6 || overlap.height() < 1e-6)
                    << "at " << t << ": " << visible[i].x() << "," << visible[i].y() << " "
                    << visible[i].width() << "x" << visible[i].height() << " and " << visible[j].x() << ","
                    << visible[j].y() << " " << visible[j].width() << "x" << visible[j].height();
            }
        }
    }
    EXPECT_GT(shown, 10u);                   // the view really filled up
    EXPECT_GT(f.engine.droppedCount(), 0u);  // and the floods did not all fit
}

TEST(DanmakuEngine, FixedItemsStandCentredForTheirLifeAndStackFromTheirEdge) {
    Fixture f(800, 300);
    auto top1 = fixed(0, FixedDanmaku::Position::top);
    auto top2 = fixed(0.5, FixedDanmaku::Position::top, 1);
    auto bottom = fixed(0, FixedDanmaku::Position::bottom);
    for (const auto& item : {top1, top2, bottom}) {
        f.engine.sendDanmaku(item);
    }
    // Lays out the frame at the given time and picks one item from it; no value means that the
    // item is not on screen then.
    auto rectOf = [&](double t, const std::shared_ptr<FixedDanmaku>& item) -> std::optional<QRectF> {
        for (const auto& entry : f.engine.frame(t)) {
            if (entry.item == item) {
                return entry.rect;
            }
        }
        return std::nullopt;
    };
    // All three are read at 0.6, after the second top item has arrived at 0.5 and while each of
    // them is within its life.
    const auto first = rectOf(0.6, top1);
    const auto second = rectOf(0.6, top2);
    const auto low = rectOf(0.6, bottom);
    ASSERT_TRUE(first && second && low);
    EXPECT_DOUBLE_EQ(first->y(), 0);
    // Lanes are one line high, so the second top item begins exactly where the first one ends.
    EXPECT_DOUBLE_EQ(second->y(), first->height());
    EXPECT_DOUBLE_EQ(low->bottom(), 300);
    EXPECT_NEAR(first->center().x(), 400, 1e-6);
    EXPECT_NEAR(low->center().x(), 400, 1e-6);

    EXPECT_TRUE(rectOf(1.45, top2));
    EXPECT_FALSE(rectOf(1.55, top2));  // lived its second
    EXPECT_TRUE(rectOf(2.95, top1));
    EXPECT_FALSE(rectOf(3.05, top1));
    EXPECT_FALSE(rectOf(3.05, bottom));
    // Items whose life is over are let go by the frame that finds them so, not just left out of
    // the picture.
    EXPECT_TRUE(f.engine.displayedItems().empty());
}

TEST(DanmakuEngine, DropsAndCountsItemsThatFindNoLane) {
    Fixture f(800, 70);  // room for two lines of 20-pixel text, not three
    for (int i = 0; i < 5; ++i) {
        // All five have the same time and text and would stand at the same x, so none can follow
        // another in its lane: two get a lane each and three are dropped.
        f.engine.sendDanmaku(scroll(0, "the same long line of danmaku text"));
    }
    const auto frame = f.engine.frame(0.5);
    EXPECT_EQ(frame.size(), 2u);
    EXPECT_EQ(f.engine.droppedCount(), 3u);
    for (const auto& entry : frame) {
        EXPECT_LE(entry.rect.bottom(), 70);
    }

    // Without the flag they share lanes instead.
    Fixture g(800, 70);
    g.engine.setFlag(0);
    for (int i = 0; i < 5; ++i) {
        g.engine.sendDanmaku(scroll(0, "the same long line of danmaku text"));
    }
    EXPECT_EQ(g.engine.frame(0.5).size(), 5u);
    EXPECT_EQ(g.engine.droppedCount(), 0u);
}

TEST(DanmakuEngine, RenderedFrameShowsTheItemInItsLaneAndPlace) {
    Fixture f;
    // Block characters fill their cells with solid colour, so the pixel at an item's centre is the
    // text's colour and not a gap in a letter.
    f.engine.sendDanmaku(scroll(0, QStringLiteral("██████"), QColor(255, 0, 0)));
    f.engine.sendDanmaku(scroll(0, QStringLiteral("██████"), QColor(0, 0, 255)));
    f.engine.sendDanmaku(
        fixed(0, FixedDanmaku::Position::bottom, 3, QStringLiteral("████"), QColor(0, 255, 0)));
    // Smaller than the fixture's 800 by 300 on purpose: rendering takes the image's size as the
    // view's, and the items are laid out for that.
    QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
    f.engine.renderTo(image, 2.0);
    // Setting this variable to a path saves the picture for a look by eye; the checks do not
    // depend on it.
    if (qEnvironmentVariableIsSet("TOVALU_DANMAKU_DUMP")) {
        image.save(qEnvironmentVariable("TOVALU_DANMAKU_DUMP"));
    }
    EXPECT_EQ(f.engine.viewSize(), QSizeF(400, 200));

    // Asking again for the time just rendered gives the rectangles that were painted. The indexes
    // below rely on the order here: the two scrolling items as sent, then the fixed one.
    const auto frame = f.engine.frame(2.0);
    ASSERT_EQ(frame.size(), 3u);
    const double speed = (400 + DanmakuEngine::kReferenceWidth) / DanmakuEngine::kBaseDuration;
    const QRectF red = frame[0].rect;
    const QRectF blue = frame[1].rect;
    const QRectF green = frame[2].rect;
    EXPECT_NEAR(red.x(), 400 - 2 * speed, 1e-6);
    EXPECT_DOUBLE_EQ(red.y(), 0);
    EXPECT_DOUBLE_EQ(blue.y(), red.height());
    EXPECT_DOUBLE_EQ(green.bottom(), 200);

    auto colourAt = [&](QPointF point) { return image.pixelColor(point.toPoint()); };
    EXPECT_EQ(colourAt(red.center()), QColor(255, 0, 0));
    EXPECT_EQ(colourAt(blue.center()), QColor(0, 0, 255));
    EXPECT_EQ(colourAt(green.center()), QColor(0, 255, 0));
    // The outline is dark, and nothing is drawn outside the items.
    int y = qRound(red.center().y());
    // Walks up from the middle of the red text until the red fades, which is where the outline
    // begins. The limit at 0 keeps the walk inside the image, as this item is in the topmost lane.
    while (y > 0 && image.pixelColor(qRound(red.center().x()), y).red() > 128) {
        --y;
    }
    const QColor edge = image.pixelColor(qRound(red.center().x()), y);
    // A fully transparent pixel has no colour either, so the alpha is checked first to tell a dark
    // outline from nothing drawn.
    EXPECT_GT(edge.alpha(), 100);
    EXPECT_LT(edge.red() + edge.green() + edge.blue(), 200);
    EXPECT_EQ(image.pixelColor(10, 100).alpha(), 0);
    EXPECT_EQ(image.pixelColor(qRound(red.left()) - 2, qRound(red.center().y())).alpha(), 0);

    // The next frame moved on and left nothing of the old one behind.
    f.engine.renderTo(image, 3.0);
    const QPointF moved = red.center() - QPointF(speed, 0);
    EXPECT_EQ(colourAt(moved), QColor(255, 0, 0));
    // Three pixels inside the old right end of the text. After a second's travel the item has left
    // this spot, so colour here would mean that the image was not cleared before painting.
    EXPECT_EQ(image.pixelColor(qRound(red.right()) - 3, qRound(red.center().y())).alpha(), 0);

    // Opacity applies to the whole view.
    f.engine.setOpacity(0.5);
    f.engine.renderTo(image, 3.0);
    // Half of 255 is 127.5; the tolerance covers the rounding of premultiplied colours.
    EXPECT_NEAR(colourAt(moved).alpha(), 128, 2);
}

TEST(DanmakuEngine, RepaintsOnlyWhileStartedWithSomethingToShow) {
    Fixture f;
    DanmakuEngine& engine = f.engine;
    EXPECT_FALSE(engine.isRepainting());
    engine.start();
    EXPECT_FALSE(engine.isRepainting());  // nothing to show

    auto item = scroll(0.25);
    engine.sendDanmaku(item);
    EXPECT_TRUE(engine.isRepainting());  // waiting for the item's time
    f.run(0.5);
    // The condition asks for the frame itself, so the item is laid out at 0.5 whether or not the
    // repaint timer has fired yet.
    ASSERT_TRUE(waitFor([&] { return !engine.frame(engine.time()).empty(); }));
    EXPECT_TRUE(engine.isRepainting());

    engine.pause();
    EXPECT_FALSE(engine.isRepainting());
    // Long enough to carry the item off the view, had the paused clock counted it.
    f.run(20);
    QCoreApplication::processEvents();
    EXPECT_FALSE(engine.isRepainting());
    EXPECT_EQ(engine.frame(engine.time()).size(), 1u);  // frozen, not gone

    // Once everything has left the timer stops by itself.
    engine.start();
    EXPECT_TRUE(engine.isRepainting());
    // Now the clock counts, and the item due at 0.25 is far past its end. The stop comes from a
    // later timer tick that finds nothing left, so the event loop has to run for it.
    f.run(20);
    EXPECT_TRUE(waitFor([&] { return !engine.isRepainting(); }));
    EXPECT_TRUE(engine.displayedItems().empty());
}

TEST(DanmakuEngine, TimeWritesClearWhatIsShownAndHoldersReachEveryItem) {
    Fixture f;
    auto shown = scroll(0);
    auto waiting = scroll(3);
    auto top = fixed(0, FixedDanmaku::Position::top);
    f.engine.sendDanmaku(shown);
    f.engine.sendDanmaku(waiting);
    f.engine.sendDanmaku(top);
    // The item due at 3 is not in this frame, but it is among the three holders below.
    EXPECT_EQ(f.engine.frame(0.5).size(), 2u);

    const auto holders = f.engine.displayedItems();
    ASSERT_EQ(holders.size(), 3u);
    // A holder shares the live item, so a setting changed through it also reaches an item that has
    // not been laid out yet. A change of font in the settings can go over everything this way.
    for (const DanmakuHolder& holder : holders) {
        ASSERT_TRUE(holder.item);
        holder.item->setFont(testFont(30));
    }
    EXPECT_EQ(waiting->font().pixelSize(), 30);

    // Asking for a frame at 0.5 did not move the clock, which still reads 0, so this write is no
    // seek.
    f.engine.setTime(0);  // where it already is: nothing changes
    EXPECT_EQ(f.engine.displayedItems().size(), 3u);
    // A seek throws out the waiting items along with the shown ones; whatever belongs to the new
    // time has to be sent again afterwards.
    f.engine.setTime(42);
    EXPECT_TRUE(f.engine.displayedItems().empty());
    EXPECT_TRUE(f.engine.frame(f.engine.time()).empty());
    f.engine.sendDanmaku(scroll(42));
    // A new offset changes the time that is read, here from 42 to 41, so it clears the items just
    // as a seek does, even one that was still waiting.
    f.engine.setOffsetTime(1);
    EXPECT_TRUE(f.engine.displayedItems().empty());
}

TEST(DanmakuEngine, RemoveIfTakesMatchingItemsOffAtOnceAndFreesTheirLanes) {
    Fixture f;
    f.engine.sendDanmaku(scroll(0, QStringLiteral("keep")));
    f.engine.sendDanmaku(scroll(0, QStringLiteral("spoiler")));
    f.engine.sendDanmaku(scroll(5, QStringLiteral("spoiler later")));
    f.engine.sendDanmaku(fixed(0, FixedDanmaku::Position::top, 3, QStringLiteral("spoiler top")));
    // No lane starts at -1, so if the item were not found in the frame the comparison at the end
    // would fail instead of passing by chance.
    double spoilerTop = -1;
    const auto before = f.engine.frame(0.1);
    // The item due at 5 is still waiting, so three of the four are in the frame.
    ASSERT_EQ(before.size(), 3u);
    for (const auto& shown : before) {
        if (shown.item->text() == "spoiler") {
            spoilerTop = shown.rect.top();
        }
    }
    int repaints = 0;
    QObject::connect(&f.engine, &DanmakuEngine::repaintNeeded, [&repaints] { ++repaints; });

    // Matches the item named by the word alone, the waiting one and the fixed one, whatever their
    // kind or state.
    const size_t removed = f.engine.removeIf(
        [](const BaseDanmaku& item) { return item.text().contains(QStringLiteral("spoiler")); });
    EXPECT_EQ(removed, 3u);  // on screen and waiting alike
    EXPECT_GT(repaints, 0);
    const auto frame = f.engine.frame(0.2);
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].item->text(), "keep");
    EXPECT_EQ(f.engine.displayedItems().size(), 1u);

    // The freed lane takes the next item.
    auto next = scroll(0.3, QStringLiteral("next"));
    // Sent after the removal, and expected at exactly the old top, which shows that the lane was
    // given back and not kept for an item that is gone.
    f.engine.sendDanmaku(next);
    bool placed = false;
    for (const auto& shown : f.engine.frame(0.3)) {
        if (shown.item == next) {
            placed = true;
            EXPECT_EQ(shown.rect.top(), spoilerTop);
        }
    }
    EXPECT_TRUE(placed);
    // Set back to zero so that the second removal is measured alone: with nothing removed there is
    // nothing to repaint.
    repaints = 0;
    EXPECT_EQ(f.engine.removeIf([](const BaseDanmaku&) { return false; }), 0u);
    EXPECT_EQ(repaints, 0);
}

TEST(DanmakuEngine, AFloodIsLaidOutABudgetPerFrameAndWhatWaitsTooLongIsDropped) {
    // A second holding 50,000 comments, all due at once: one frame must not lay them all out.
    constexpr size_t kFlood = 50'000;
    constexpr auto kBudget = static_cast<size_t>(DanmakuEngine::kMostActivationsPerFrame);
    Fixture f(1920, 1080);
    for (size_t i = 0; i < kFlood; ++i) {
        f.engine.sendDanmaku(scroll(1.0, QStringLiteral("flood %1").arg(i % 97)));
    }
    // Everything decided so far: laid out (and shown) or dropped; the rest still waits.
    const auto decided = [&](size_t shown) { return shown + static_cast<size_t>(f.engine.droppedCount()); };

    auto frame = f.engine.frame(1.0);
    // The budget counts the items looked at, not those that found a lane: ones dropped for want of
    // room use it up too.
    EXPECT_EQ(decided(frame.size()), kBudget);
    // What is still held is everything except the dropped: the items on screen and those waiting
    // for a later frame.
    EXPECT_EQ(f.engine.displayedItems().size(), kFlood - f.engine.droppedCount());

    // The next frame takes the next budget, in the order they came.
    frame = f.engine.frame(1.0 + DanmakuEngine::kLongestDueWait / 2);
    EXPECT_EQ(decided(frame.size()), 2 * kBudget);

    // Past the longest wait, what is left is dropped and counted; nothing is lost from view.
    frame = f.engine.frame(1.0 + DanmakuEngine::kLongestDueWait + 0.1);
    EXPECT_EQ(decided(frame.size()), kFlood);
    // The two counts agree only when nothing is waiting any more.
    EXPECT_EQ(f.engine.displayedItems().size(), frame.size());
    EXPECT_GT(frame.size(), 0u);
}

TEST(DanmakuEngine, FixedItemsStandAtTheViewsEdgesWhileScrollingItemsKeepToTheArea) {
    struct Case {
        const char* what;
        int width;
        int height;
        double area;  // scroll area proportion
    };
    const Case cases[] = {
        {"the whole view scrolls", 800, 300, 1.0},
        {"the default quarter of a small window", 800, 510, 0.25},
        {"the default quarter of a full screen", 1920, 918, 0.25},
        {"half of a tall view", 640, 800, 0.5},
        {"three quarters", 1280, 612, 0.75},
        {"an area under one line: no scrolling lane at all", 800, 300, 0.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.width, c.height);
        f.engine.setScrollAreaProportion(c.area);
        // The height in pixels that scrolling items may use: a quarter of 510 is 127.5.
        const double band = c.height * c.area;
        std::vector<std::shared_ptr<BaseDanmaku>> tops, bottoms, scrolls;
        for (int i = 0; i < 2; ++i) {
            tops.push_back(fixed(0, FixedDanmaku::Position::top, 3, QStringLiteral("top %1").arg(i)));
            bottoms.push_back(
                fixed(0, FixedDanmaku::Position::bottom, 3, QStringLiteral("bottom %1").arg(i)));
        }
        // More than any case has lanes for, as the tallest area is 459 pixels high. Every free
        // lane therefore finds a taker and the surplus has to be dropped.
        for (int i = 0; i < 60; ++i) {
            scrolls.push_back(scroll(0, QStringLiteral("a scrolling line %1").arg(i)));
        }
        // The order matters: the fixed items are sent first and get their lanes before the
        // scrolling ones look for theirs.
        for (const auto& list : {tops, bottoms, scrolls}) {
            for (const auto& item : list) {
                f.engine.sendDanmaku(item);
            }
        }
        std::map<BaseDanmaku*, QRectF> at;
        for (const auto& entry : f.engine.frame(0.5)) {
            at[entry.item.get()] = entry.rect;
        }
        // Top items stack down from the top, bottom ones up from the bottom of the view.
        ASSERT_TRUE(at.count(tops[0].get()) && at.count(tops[1].get()));
        ASSERT_TRUE(at.count(bottoms[0].get()) && at.count(bottoms[1].get()));
        // The items share one font, so one item's height serves as the height of a lane for all of
        // them.
        const double line = at[tops[0].get()].height();
        EXPECT_DOUBLE_EQ(at[tops[0].get()].top(), 0);
        EXPECT_DOUBLE_EQ(at[tops[1].get()].top(), line);
        EXPECT_DOUBLE_EQ(at[bottoms[0].get()].bottom(), c.height);
        EXPECT_DOUBLE_EQ(at[bottoms[1].get()].bottom(), c.height - line);
        // Scrolling items fill the area's lanes that the fixed ones (passed by them within
        // their life) leave free, and no more.
        const int lanes = static_cast<int>(std::floor(band / line + 1e-9));
        size_t expected = 0;
        for (int lane = 0; lane < lanes; ++lane) {
            // Made slightly lower than the lane so that an item which merely touches its edge does
            // not count as in it. Bottom items are stacked from the view's lower edge and need not
            // line up with these lanes, so one of them can block two.
            const QRectF row(0, lane * line + 1e-3, c.width, line - 2e-3);
            bool free = true;
            for (const auto& list : {tops, bottoms}) {
                for (const auto& item : list) {
                    free = free && !row.intersects(at[item.get()]);
                }
            }
            expected += free ? 1 : 0;
        }
        size_t shown = 0;
        for (const auto& item : scrolls) {
            if (at.count(item.get())) {
                ++shown;
                EXPECT_LE(at[item.get()].bottom(), band + 1e-6);
                for (const auto& list : {tops, bottoms}) {
                    for (const auto& other : list) {
                        EXPECT_FALSE(at[item.get()].intersects(at[other.get()]));
                    }
                }
            }
        }
        // At least one item for each free lane, and at most one for each lane of the area, since
        // all of them start together and none can follow another.
        EXPECT_GE(shown, expected);
        EXPECT_LE(shown, static_cast<size_t>(lanes));
        EXPECT_EQ(f.engine.droppedCount(), scrolls.size() - shown);

        // A smaller area lays the scrolling items out again within it; the fixed ones stay.
        f.engine.setScrollAreaProportion(c.area / 2);
        // Emptied first, so that an item no longer in the frame does not keep its old place and
        // get checked by it.
        at.clear();
        for (const auto& entry : f.engine.frame(0.6)) {
            at[entry.item.get()] = entry.rect;
        }
        EXPECT_DOUBLE_EQ(at[bottoms[0].get()].bottom(), c.height);
        EXPECT_DOUBLE_EQ(at[tops[1].get()].top(), line);
        for (const auto& item : scrolls) {
            if (at.count(item.get())) {
                EXPECT_LE(at[item.get()].bottom(), band / 2 + 1e-6);
            }
        }
        // And nothing overlaps anything while they move (fixed items came first here).
        for (double t = 0.7; t < 3; t += 0.1) {
            const auto frame = f.engine.frame(t);
            for (size_t i = 0; i < frame.size(); ++i) {
                for (size_t j = i + 1; j < frame.size(); ++j) {
                    const QRectF overlap = frame[i].rect.intersected(frame[j].rect);
                    ASSERT_TRUE(overlap.width() < 1e-6 || overlap.height() < 1e-6) << "at " << t;
                }
            }
        }
    }
}

TEST(DanmakuEngine, AFixedItemHoldsItsLaneAgainstScrollingItems) {
    Fixture f(800, 300);
    // Three lanes busy with scrolling items that will still cross the centre.
    std::vector<std::shared_ptr<ScrollDanmaku>> early;
    for (int i = 0; i < 3; ++i) {
        early.push_back(scroll(0, QStringLiteral("early %1").arg(i)));
        f.engine.sendDanmaku(early.back());
    }
    // This frame has to come before the fixed items are sent: it is what gives the scrolling items
    // the first three lanes.
    ASSERT_EQ(f.engine.frame(0.2).size(), 3u);
    auto top = fixed(0.5, FixedDanmaku::Position::top, 4);
    auto bottom = fixed(0.5, FixedDanmaku::Position::bottom, 4);
    f.engine.sendDanmaku(top);
    f.engine.sendDanmaku(bottom);
    std::map<BaseDanmaku*, QRectF> at;
    for (const auto& entry : f.engine.frame(0.5)) {
        at[entry.item.get()] = entry.rect;
    }
    ASSERT_TRUE(at.count(top.get()) && at.count(bottom.get()));
    const double line = at[early[0].get()].height();
    // The top item takes the first lane no scrolling item will cross while it stands.
    EXPECT_DOUBLE_EQ(at[top.get()].top(), 3 * line);
    // The early items are in the upper lanes, so the bottom item gets its usual place at the edge.
    EXPECT_DOUBLE_EQ(at[bottom.get()].bottom(), 300);
    // Scrolling items that come while it stands pass its lane by, whatever their speed.
    std::vector<std::shared_ptr<ScrollDanmaku>> later;
    for (int i = 0; i < 12; ++i) {
        later.push_back(scroll(1 + i * 0.1, QStringLiteral("later %1").arg(i)));
        // Set before sending, so the lane is chosen with the right speed. The quick ones, at 2.5
        // times the pace, reach the centre long before the fixed items go.
        later.back()->setSpeed(i % 2 ? 2.5 : 1);
        f.engine.sendDanmaku(later.back());
    }
    // Runs up to 4.5, the end of both fixed items: they start at 0.5 and live for 4 seconds.
    for (double t = 0.5; t < 4.5; t += 0.05) {
        for (const auto& entry : f.engine.frame(t)) {
            if (entry.item == top || entry.item == bottom) {
                continue;
            }
            for (const auto& standing : {top, bottom}) {
                // Fixed items do not move here, so their rectangles from 0.5 serve for every later
                // frame.
                const QRectF overlap = entry.rect.intersected(at[standing.get()]);
                ASSERT_TRUE(overlap.isEmpty() || overlap.height() < 1e-6) << "at " << t;
            }
        }
    }
}

TEST(DanmakuEngine, BottomItemsAndLowerLanesKeepAboveTheKeepOutBand) {
    // The band as the session hands it over: a subtitle's area, a band sized to its font,
    // none; set then cleared; the switch off (the session hands over 0).
    struct Case {
        const char* what;
        std::vector<double> bands;  // set in turn before the items come
        double band;                // what holds then
    };
    const Case cases[] = {
        {"no subtitle", {}, 0},
        {"a subtitle shown, its area known", {72}, 72},
        {"a subtitle shown, a band sized to its font", {45}, 45},
        {"a subtitle shown then hidden", {72, 0}, 0},
        {"a band larger than the view: no lane at all", {400}, 400},
        {"NaN is ignored", {60, std::nan("")}, 60},
        {"negative counts as none", {60, -5}, 0},
    };
    constexpr int kWidth = 800;
    constexpr int kHeight = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(kWidth, kHeight);
        for (double band : c.bands) {
            f.engine.setKeepOutBand(band);
        }
        const double band = c.band;
        // The two odd inputs end differently: NaN leaves the earlier 60 in force, while -5
        // replaces it with 0.
        EXPECT_DOUBLE_EQ(f.engine.keepOutBand(), band);
        std::vector<std::shared_ptr<BaseDanmaku>> bottoms, scrolls;
        for (int i = 0; i < 3; ++i) {
            bottoms.push_back(
                fixed(0, FixedDanmaku::Position::bottom, 3, QStringLiteral("bottom %1").arg(i)));
            f.engine.sendDanmaku(bottoms.back());
        }
        for (int i = 0; i < 30; ++i) {
            scrolls.push_back(scroll(0, QStringLiteral("a scrolling line %1").arg(i)));
            f.engine.sendDanmaku(scrolls.back());
        }
        const auto frame = f.engine.frame(0.5);
        // The lowest y an item may reach: 300 less 72 is 228. A band of 400 would give -100, so it
        // is held at 0.
        const double floor = std::max(0.0, kHeight - band);
        std::map<BaseDanmaku*, QRectF> at;
        double lowest = 0;
        for (const auto& entry : frame) {
            at[entry.item.get()] = entry.rect;
            lowest = std::max(lowest, entry.rect.bottom());
            EXPECT_LE(entry.rect.bottom(), floor + 1e-6);
        }
        // Less than the height of the 20-pixel font leaves no room for a line, so fixed and
        // scrolling items alike are dropped.
        if (floor < 20) {
            EXPECT_TRUE(frame.empty());
            continue;
        }
        // Bottom items stand right on the band, stacking up from it; scrolling lanes reach
        // down to it and no further.
        ASSERT_TRUE(at.count(bottoms[0].get()));
        const double line = at[bottoms[0].get()].height();
        EXPECT_DOUBLE_EQ(at[bottoms[0].get()].bottom(), floor);
        EXPECT_DOUBLE_EQ(at[bottoms[1].get()].bottom(), floor - line);
        EXPECT_GT(lowest, floor - line - 1e-6);
    }
}

TEST(DanmakuEngine, ItemsOnScreenWhenTheBandComesAndGoesMoveWithoutAJump) {
    Fixture f(800, 300);
    // Every lane holds a scrolling item already left of the centre, so none of them stands
    // in the way of a fixed one.
    for (int i = 0; i < 13; ++i) {
        // By 0.5 they have been under way for 6 seconds. At the 125 pixels a second of a view 800
        // wide that is 750 pixels, so their left edges are at 50.
        f.engine.sendDanmaku(scroll(-5.5, QStringLiteral("scrolling %1").arg(i)));
    }
    auto bottom = fixed(0, FixedDanmaku::Position::bottom, 4);
    f.engine.sendDanmaku(bottom);
    // A new band makes items slide only on a started engine. The clock itself stands still in this
    // test, and the slide follows the times asked of the frame.
    f.engine.start();
    const auto rectAt = [&](double t, const std::shared_ptr<BaseDanmaku>& item) -> std::optional<QRectF> {
        for (const auto& entry : f.engine.frame(t)) {
            if (entry.item == item) {
                return entry.rect;
            }
        }
        return std::nullopt;
    };
    const auto before = rectAt(0.5, bottom);
    ASSERT_TRUE(before);
    EXPECT_DOUBLE_EQ(before->bottom(), 300);
    // The lowest scrolling item on screen, in the rows the band will take.
    std::shared_ptr<BaseDanmaku> low;
    double lowY = 0;
    for (const auto& entry : f.engine.frame(0.5)) {
        // The band will cover everything below 240, so an item ending past that is in its rows; of
        // those the one furthest down is kept.
        if (entry.item != bottom && entry.rect.bottom() > 300 - 60 && entry.rect.y() >= lowY) {
            low = entry.item;
            lowY = entry.rect.y();
        }
    }
    ASSERT_TRUE(low);

    f.engine.setKeepOutBand(60);
    // The whole view is reported, since the sliding item passes through rows that are no lane of
    // its own.
    EXPECT_EQ(f.engine.changingRegion(), QRegion(0, 0, 800, 300));
    // The bottom item slides up onto the band, through the rows between, and rests there.
    const auto start = rectAt(0.5, bottom);
    // Some way between 300 and 240; the exact place is left open so that the course of the slide
    // may change.
    const auto midway = rectAt(0.5 + DanmakuEngine::kSlideDuration / 2, bottom);
    const auto rested = rectAt(0.5 + DanmakuEngine::kSlideDuration + 0.01, bottom);
    ASSERT_TRUE(start && midway && rested);
    EXPECT_DOUBLE_EQ(start->bottom(), 300);
    EXPECT_LT(midway->bottom(), 300);
    EXPECT_GT(midway->bottom(), 240);
    EXPECT_DOUBLE_EQ(rested->bottom(), 240);
    // A scrolling item in the band finishes its crossing in its lane.
    const auto lowLater = rectAt(1.5, low);
    ASSERT_TRUE(lowLater);
    // Only its x goes on changing: moving it to another lane in mid-crossing could put it on top
    // of another item.
    EXPECT_DOUBLE_EQ(lowLater->y(), lowY);
    // Cleared: what stands stays, and the next bottom item takes the freed bottom lane.
    f.engine.setKeepOutBand(0);
    auto next = fixed(2, FixedDanmaku::Position::bottom, 1);
    f.engine.sendDanmaku(next);
    const auto kept = rectAt(2, bottom);
    const auto freed = rectAt(2, next);
    ASSERT_TRUE(kept && freed);
    // Giving the rows back does not pull the standing item down again, so it cannot land on the
    // one that now takes the bottom lane.
    EXPECT_DOUBLE_EQ(kept->bottom(), 240);
    EXPECT_DOUBLE_EQ(freed->bottom(), 300);

    // Paused, a change of band is a still picture: the item moves at once.
    Fixture paused(800, 300);
    auto standing = fixed(0, FixedDanmaku::Position::bottom, 4);
    paused.engine.sendDanmaku(standing);
    ASSERT_EQ(paused.engine.frame(0.5).size(), 1u);
    paused.engine.setKeepOutBand(60);
    // The same moment is asked for again and the item is already at its new place, as a paused
    // picture has no later frames to slide through.
    EXPECT_DOUBLE_EQ(paused.engine.frame(0.5)[0].rect.bottom(), 240);
}

TEST(DanmakuEngine, ItemsSentAfterASeekStandWhereTheyWouldBeByThen) {
    // The view and the time sought; an item's crossing is (800 + its width) / 125 seconds.
    constexpr double kWidth = 800;
    constexpr double kSought = 100;
    const double speed = (kWidth + DanmakuEngine::kReferenceWidth) / DanmakuEngine::kBaseDuration;
    // One item's width, measured on an engine of its own.
    Fixture probe(static_cast<int>(kWidth), 400);
    probe.engine.sendDanmaku(scroll(0, QStringLiteral("on its way")));
    // The text has to be the same as in the cases below, as the crossing time depends on its
    // width. At 0 the item stands just outside the right edge and is still part of the frame.
    const double w = probe.engine.frame(0)[0].rect.width();
    const double crossing = (kWidth + w) / speed;

    enum class Kind { scrolling, top, bottom };
    struct Case {
        const char* what;
        Kind kind;
        double startsBefore;      // seconds before the time sought that the item appeared
        double life;              // of a fixed item
        std::optional<double> x;  // where it stands at the time sought; none: not on screen
        double leavesAfter;       // seconds after the time sought it is gone (when shown)
    };
    // In the first case the item has covered half of 800 plus its width. With a width of 100 that
    // is 450 pixels, so it stands at 350 and has as long to go as it has been under way.
    const Case cases[] = {
        {"halfway through its crossing: halfway across", Kind::scrolling, crossing / 2, 0,
         kWidth - (kWidth + w) / 2, crossing / 2},
        {"at the very start of its crossing: at the right edge", Kind::scrolling, 0, 0, kWidth, crossing},
        {"a moment before its end: all but gone past the left edge", Kind::scrolling, crossing - 0.05, 0,
         -w + 0.05 * speed, 0.05},
        {"just past its end: not shown", Kind::scrolling, crossing + 0.05, 0, std::nullopt, 0},
        {"long gone: not shown", Kind::scrolling, 60, 0, std::nullopt, 0},
        {"a top item with 1 s of its 3 left stays that second", Kind::top, 2, 3, 0, 1},
        {"a bottom item with 0.5 s left stays that half", Kind::bottom, 2.5, 3, 0, 0.5},
        {"a fixed item just past its life: not shown", Kind::bottom, 3.05, 3, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(static_cast<int>(kWidth), 400);
        f.engine.setTime(kSought + 50);  // seeks come from anywhere, backward too
        // Has to come before the item is sent, since writing a new time clears whatever the engine
        // holds.
        f.engine.setTime(kSought);
        std::shared_ptr<BaseDanmaku> item;
        if (c.kind == Kind::scrolling) {
            item = scroll(kSought - c.startsBefore, QStringLiteral("on its way"));
        } else {
            item = fixed(kSought - c.startsBefore,
                         c.kind == Kind::top ? FixedDanmaku::Position::top : FixedDanmaku::Position::bottom,
                         c.life);
        }
        f.engine.sendDanmaku(item);
        const auto frame = f.engine.frame(kSought);
        EXPECT_EQ(f.engine.droppedCount(), 0u);  // gone items are discarded, not dropped
        if (!c.x) {
            EXPECT_TRUE(frame.empty());
            // An item already over is not kept waiting either: the frame lets go of it altogether.
            EXPECT_TRUE(f.engine.displayedItems().empty());
            continue;
        }
        ASSERT_EQ(frame.size(), 1u);
        if (c.kind == Kind::scrolling) {
            EXPECT_NEAR(frame[0].rect.x(), *c.x, 1e-6);
            // Each case has an engine of its own, so the item finds the first lane free.
            EXPECT_DOUBLE_EQ(frame[0].rect.y(), 0);
        } else {
            EXPECT_NEAR(frame[0].rect.center().x(), kWidth / 2, 1e-6);
            EXPECT_DOUBLE_EQ(c.kind == Kind::top ? frame[0].rect.top() : frame[0].rect.bottom(),
                             c.kind == Kind::top ? 0.0 : 400.0);
        }
        // Looks just before and just after the expected end. The margin is under the smallest
        // remaining time, 0.05, so the first look is still later than the time sought.
        EXPECT_EQ(f.engine.frame(kSought + c.leavesAfter - 0.02).size(), 1u);
        EXPECT_TRUE(f.engine.frame(kSought + c.leavesAfter + 0.02).empty());
    }
}

TEST(DanmakuEngine, ItemsGoneBeforeASeekDoNotUseUpAFramesBudget) {
    // Many seconds handed over after a seek, nearly all long gone: the few still on their
    // way are laid out in the first frame.
    Fixture f(1920, 1080);
    f.engine.setTime(100);
    // Twenty times the budget in all. Counted against it, these items would fill the first twenty
    // frames and the five that matter would have to wait.
    for (int i = 0; i < 10 * DanmakuEngine::kMostActivationsPerFrame; ++i) {
        f.engine.sendDanmaku(scroll(80 + i * 1e-3, QStringLiteral("gone %1").arg(i)));
        f.engine.sendDanmaku(fixed(90 + i * 1e-3, FixedDanmaku::Position::top, 3, QStringLiteral("gone")));
    }
    for (int i = 0; i < 5; ++i) {
        f.engine.sendDanmaku(scroll(98 + i * 0.1, QStringLiteral("still here %1").arg(i)));
    }
    // The very first frame shows all five, each sent a little after the one before.
    EXPECT_EQ(f.engine.frame(100).size(), 5u);
    EXPECT_EQ(f.engine.displayedItems().size(), 5u);
}

TEST(DanmakuEngine, TheChangingRegionCoversTheLanesInUseAndWhatWasDrawnLast) {
    Fixture f(800, 600);
    // Done before sending, as a seek would clear the items. At 0.5 both of them are due at once.
    f.engine.setTime(0.5);
    auto top = scroll(0);
    auto bottom = fixed(0, FixedDanmaku::Position::bottom);
    f.engine.sendDanmaku(top);
    f.engine.sendDanmaku(bottom);
    EXPECT_EQ(f.engine.changingRegion(), QRegion(0, 0, 800, 600));  // due: anything may change

    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds whatever was in memory, so it is cleared before anything is painted on
    // it.
    image.fill(Qt::transparent);
    const auto paint = [&] {
        QPainter painter(&image);
        // No time is passed, so this draws at the clock's 0.5, the same moment the frame below is
        // asked for.
        f.engine.paint(painter, 1);
    };
    paint();
    const auto frame = f.engine.frame(0.5);
    ASSERT_EQ(frame.size(), 2u);
    QRegion region = f.engine.changingRegion();
    EXPECT_TRUE(region.contains(QPoint(5, 5)));  // the scrolling lane, its whole width
    EXPECT_TRUE(region.contains(QPoint(795, qRound(frame[0].rect.center().y()))));
    EXPECT_TRUE(region.contains(QPoint(400, 595)));  // the bottom item
    // The middle of the view, where no lane is in use, so a repaint can leave it alone.
    EXPECT_FALSE(region.contains(QPoint(400, 300)));
    int area = 0;
    // The rectangles of a QRegion do not overlap, so their areas can simply be added up.
    for (const QRect& band : region) {
        area += band.width() * band.height();
    }
    EXPECT_LT(area, 800 * 600 / 4);

    // Gone items stay in it until the next paint has cleared them.
    const QPoint lowItem = frame[1].rect.center().toPoint();
    // Compares addresses, so exactly this item goes, whatever others may look like it.
    f.engine.removeIf([&](const BaseDanmaku& item) { return &item == bottom.get(); });
    EXPECT_TRUE(f.engine.changingRegion().contains(lowItem));
    // This paint wipes the removed item's pixels, after which its place no longer needs
    // repainting.
    paint();
    EXPECT_FALSE(f.engine.changingRegion().contains(lowItem));
}

TEST(DanmakuEngine, TheItemsShownCanBeDrawnAnewAtAnotherSizeWithoutTouchingTheLiveView) {
    Fixture f(400, 200);
    // What is shown is read at the clock's time.
    f.engine.setTime(4.0);
    f.engine.sendDanmaku(scroll(0, QStringLiteral("弹幕测试ABC112"), QColor(255, 0, 0), 25));
    // A life of 6 keeps it standing at 4.0; the usual 3 would have ended by then.
    f.engine.sendDanmaku(
        fixed(0, FixedDanmaku::Position::bottom, 6, QStringLiteral("████"), QColor(0, 255, 0)));
    QImage screen(400, 200, QImage::Format_ARGB32_Premultiplied);
    f.engine.renderTo(screen, 4.0);
    const auto before = f.engine.frame(4.0);
    ASSERT_EQ(before.size(), 2u);

    const std::vector<DanmakuEngine::ShownItem> shown = f.engine.shownItems();
    ASSERT_EQ(shown.size(), 2u);
    // Copies of the look, not the live items.
    EXPECT_NE(shown[0].look.get(), before[0].item.get());
    EXPECT_EQ(shown[0].look->text(), before[0].item->text());
    // The place is in the live view's coordinates, unscaled; the painter's transform carries it to
    // the picture.
    EXPECT_EQ(shown[0].position, before[0].rect.topLeft());

    // Larger and smaller, as a screenshot of a larger or smaller video: the whole text, to its
    // end, where it stood.
    const QRectF text = before[0].rect;
    // Two thirds gives sizes that are not whole: 266.67 by 133.33 becomes 267 by 133, so rounding
    // is covered too.
    for (const double scale : {2.5, 0.5, 2.0 / 3}) {
        QImage copy(qRound(400 * scale), qRound(200 * scale), QImage::Format_ARGB32_Premultiplied);
        copy.fill(Qt::transparent);
        QPainter painter(&copy);
        // The painter's scale moves the unscaled positions to their place in the picture, and the
        // same factor is handed to the drawing call as well.
        painter.scale(scale, scale);
        DanmakuEngine::paintShown(painter, shown, 1.0, scale);
        painter.end();
        // Red in each third of the text's box, the last one included.
        const auto redInThird = [&](int third) {
            const double from = text.left() + third * text.width() / 3;
            int red = 0;
            for (int x = qRound(from * scale); x < qRound((from + text.width() / 3) * scale); ++x) {
                for (int y = qRound(text.top() * scale); y < qRound(text.bottom() * scale); ++y) {
                    const QColor c = copy.pixelColor(x, y);
                    // The dark outline and the half-transparent edges fall below these limits and
                    // are not counted.
                    red += c.red() > 150 && c.green() < 100 ? 1 : 0;
                }
            }
            return red;
        };
        for (int third = 0; third < 3; ++third) {
            // The number of pixels grows with the square of the scale, and so does the limit: 62.5
            // at 2.5 times the size, but 2.5 at half of it.
            EXPECT_GT(redInThird(third), 10 * scale * scale) << scale << " " << third;
        }
        const QColor green = copy.pixelColor((before[1].rect.center() * scale).toPoint());
        EXPECT_TRUE(green.green() > 240 && green.red() < 20 && green.blue() < 20) << scale;
        EXPECT_EQ(copy.pixelColor(qRound(10 * scale), qRound(100 * scale)).alpha(), 0) << scale;
    }

    // The live view is as it was: its size, its items, where they stand.
    EXPECT_EQ(f.engine.viewSize(), QSizeF(400, 200));
    const auto after = f.engine.frame(4.0);
    ASSERT_EQ(after.size(), 2u);
    // Compared exactly, without a tolerance: the same moment on an untouched view has to give the
    // very same numbers.
    EXPECT_EQ(after[0].rect, before[0].rect);
    EXPECT_EQ(after[1].rect, before[1].rect);
}
