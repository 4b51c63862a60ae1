#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "danmaku/render/BaseDanmaku.h"
#include "danmaku/render/DanmakuArrivals.h"
#include "danmaku/render/DanmakuBlitter.h"
#include "danmaku/render/DanmakuClock.h"
#include "danmaku/render/DanmakuHolder.h"
#include "danmaku/render/DanmakuLanes.h"
#include "danmaku/render/DanmakuSprite.h"
#include "danmaku/render/DanmakuSpriteCache.h"
#include "danmaku/render/DanmakuStats.h"

class QPainter;

// Lays danmaku items out over the video and draws them. It owns no widget: a view (or an
// image) gives it the size to lay out in, asks it to paint, and repaints when it says so.
//
// Clock. The engine keeps a media-aligned clock C: while started it advances with a
// monotonic clock times the rate, while paused it stands still, and setTime(t) sets C = t
// at once. What time() reads already includes the offset:
//
//     time() == C - offsetTime()
//
// so after setTime(t), time() reads t - offsetTime(). Items are timed on time(): an item
// appears when time() reaches its time(). A positive offset therefore shows every
// danmaku that many seconds later, like a subtitle delay.
//
// Motion. While started and while anything is on screen, the engine asks for a repaint every 16 ms
// (Qt::PreciseTimer) and every position is computed from the clock at paint time, so
// motion is smooth whatever the video's frame rate. Paused or empty, no timer runs.
// Scrolling items cross the view at (view width + kReferenceWidth) * speed / kBaseDuration
// points per second (125 a second at speed 1 on an 800-point view), the same for every
// text width; fixed items stand centred for their life time.
//
// Layout. The view is the whole picture the danmaku may cover, divided into lanes one line
// of the item's font high; lanes never reach past the view. Scrolling items keep to the
// scroll area, the top scrollAreaProportion() of the view (the user's display area): a
// scrolling item takes the first lane of it, from the top, in which it overlaps nothing and
// catches up with nothing before that leaves the view (fixed items included). Fixed items
// are not bound by the area: top items take the first lane from the top of the view, bottom
// items from its bottom, in which they overlap nothing, fixed or scrolling, for their life;
// a fixed item so holds its lane while it stands, and no scrolling item is put where it
// would print over one. With avoidOverlap set (the default) an item that finds no free lane
// is dropped and counted; without it, it goes into the lane with the fewest clashes. A
// change of size or area lays out again what is shown, each item keeping its lane while it
// still may.
//
// Keep-out band. While keepOutBand() is above 0, the bottom that many points of the view
// (a subtitle's area) are no lane's: bottom items count their lanes up from the band's top
// and scrolling lanes that would reach into it are not used. When it is set or grows, the
// fixed items standing in it slide (kSlideDuration, at once while paused) to the first free
// lane above it, or stay where they are when there is none; scrolling items in it finish
// their crossing in their lane rather than jump across the picture. When it shrinks or is
// cleared, what stands above it stays, and the freed lanes take the items that come next.
//
// Time writes. setTime and setOffsetTime that move time() clear everything shown and
// waiting: after a seek, the caller sends that moment's danmaku anew. Items sent with a
// time in the past appear at once where they would be had they started on time; items
// whose whole life lies in the past are discarded; items in the future wait. So after a
// seek the caller hands over the danmaku of the seconds before it as well, with their own
// times: those still on their way at the new time appear where they would be by now (a
// scrolling item halfway through its crossing stands halfway across, a fixed one stays for
// what is left of its life), and the rest are discarded before any sprite is drawn for them.
//
// Floods. One frame lays out at most kMostActivationsPerFrame due items (each costs a
// sprite); the rest wait for the next frames in their order, and an item still waiting
// kLongestDueWait seconds (clock time) after it fell due is dropped and counted, as one that
// found no lane. However dense a second is, a frame's layout work stays bounded.
class DanmakuEngine final : public QObject {
    Q_OBJECT

public:
    // Bits of flag().
    enum Flag : int {
        avoidOverlap = 1,
    };

    static constexpr double kBaseDuration = DanmakuLanes::kBaseDuration;
    static constexpr double kReferenceWidth = DanmakuLanes::kReferenceWidth;
    static constexpr double kHorizontalGap = DanmakuLanes::kHorizontalGap;
    static constexpr double kSlideDuration = DanmakuLanes::kSlideDuration;
    static constexpr int kFrameInterval = 16;  // milliseconds
    static constexpr int kMostActivationsPerFrame = 64;
    static constexpr double kLongestDueWait = 0.5;  // seconds

    // An item on screen and where it is, in points of the view.
    struct FrameItem {
        std::shared_ptr<BaseDanmaku> item;
        QRectF rect;
    };

    explicit DanmakuEngine(QObject* parent = nullptr);
    // With a monotonic source of the caller's (nanoseconds), for tests.
    explicit DanmakuEngine(DanmakuClock::Source monotonicSource, QObject* parent = nullptr);
    ~DanmakuEngine() override;

    // The size, in points, that the items are laid out in (a view's size); 640x480 until set.
    QSizeF viewSize() const { return viewSize_; }
    void setViewSize(const QSizeF& size);
    // Draws what is on screen now, as a view of viewSize() with this device pixel ratio would.
    void paint(QPainter& painter, qreal devicePixelRatio);

    double time() const;
    void setTime(double time);  // sets the media-aligned clock; ignored unless finite
    double offsetTime() const { return offsetTime_; }
    void setOffsetTime(double offsetTime);  // ignored unless finite
    double rate() const { return clock_.rate(); }
    void setRate(double rate);  // ignored unless finite and positive

    void start();
    void pause();
    bool isStarted() const { return clock_.isRunning(); }

    // Hands an item over; its time() says when it shows.
    void sendDanmaku(std::shared_ptr<BaseDanmaku> item);
    // Every item the engine holds, on screen or waiting for its time, in the order sent.
    std::vector<DanmakuHolder> displayedItems() const;
    // Removes every item.
    void clear();
    // Removes the items, on screen or waiting, for which the predicate holds; they leave the
    // picture at once and free their lanes. Gives how many went.
    size_t removeIf(const std::function<bool(const BaseDanmaku&)>& predicate);

    int flag() const { return flag_; }
    void setFlag(int flag);

    // The share of the view's height, from its top, that scrolling items keep to; 1 until
    // set; 0 leaves them no lane. Values above 1 count as 1; negative ones and NaN are ignored.
    double scrollAreaProportion() const { return scrollAreaProportion_; }
    void setScrollAreaProportion(double proportion);

    // Points at the bottom of the view that items keep out of (see above); 0 until set, and
    // 0 clears it. Negative values count as 0; NaN is ignored.
    double keepOutBand() const { return keepOutBand_; }
    void setKeepOutBand(double height);

    // Opacity of the whole view, 0 to 1.
    double opacity() const { return opacity_; }
    void setOpacity(double opacity);

    // Items that found no free lane.
    quint64 droppedCount() const { return droppedCount_; }
    // Counts of what was drawn and dropped, and frame intervals, for measuring.
    DanmakuStats& stats() { return stats_; }

    // The rows of the view, in points, that the next paint may change: where items were drawn
    // last and where those on screen stand, as whole-width bands; the whole view while an
    // item is due to appear or the layout is to be redone. A surface that repaints only this
    // pays for the picture under the danmaku, not for all of the view.
    QRegion changingRegion() const;

    // Whether the repaint timer runs.
    bool isRepainting() const { return frameTimer_.isActive(); }
    // Whether it runs at the frame interval, items moving: a repaint comes within kFrameInterval.
    bool isMoving() const { return frameTimer_.isActive() && frameTimer_.interval() <= kFrameInterval; }

    // Lays out as the clock would at atTime and tells what is on screen then. Later calls
    // should not go back in time (the layout only moves forward).
    std::vector<FrameItem> frame(double atTime);
    // Draws the frame at atTime into the image (transparent where no item is), as if the
    // view had the image's size in points, which it takes. No window is needed. Fastest
    // on Format_ARGB32_Premultiplied; drawing into the same image again only clears what
    // the previous frame drew.
    void renderTo(QImage& target, double atTime);

    // An item on screen as the last paint laid it out, for a copy of the picture at another
    // size (a screenshot at the video's own size): a copy of its look (text, colour, font,
    // edge style) that nothing else holds, so that it may be drawn on another thread, and its
    // top left corner in points of the view.
    struct ShownItem {
        std::shared_ptr<const BaseDanmaku> look;
        QPointF position;
    };
    // What is on screen now; leaves the layout, the sprites and the clock as they were.
    std::vector<ShownItem> shownItems() const;
    // Draws the items onto the painter, in points of the view, each sprite drawn anew at
    // devicePixelRatio, with the opacity. Safe on any thread.
    static void paintShown(QPainter& painter, const std::vector<ShownItem>& items, double opacity,
                           qreal devicePixelRatio);

signals:
    // What is on screen changed or moves: the view should repaint.
    void repaintNeeded();
    // setViewSize gave a new size.
    void viewSizeChanged(QSizeF size);

private:
    using Active = DanmakuLanes::Placed;

    using Blit = DanmakuBlitter::Blit;
    void collect(double now, qreal devicePixelRatio, std::vector<Blit>& blits);
    void onFrameTimer();
    void reschedule();
    void requestPaint();
    void itemChanged();
    void watch(const std::shared_ptr<BaseDanmaku>& item);
    static void unwatch(const std::shared_ptr<BaseDanmaku>& item);
    void clearItems();

    // Whether the next advance lays anything out anew (a resize, an area or item change, an
    // item falling due), so that any part of the view may change.
    bool layoutPending() const;
    // Brings the layout to now: picks up resizes and item changes, removes what has left,
    // places what is due.
    void advance(double now);
    void activateDue(double now);
    bool activate(Active& active, double now);
    // Whether the item's life lies wholly before now, told without drawing it when it can be.
    bool hasEnded(const BaseDanmaku& item, double now) const;
    void refresh(Active& active, double now);
    void relayout(double now);
    // Moves the fixed items that reach into the keep-out band above it where a lane is free.
    void liftOutOfBand(double now);

    DanmakuClock clock_;
    QSizeF viewSize_{640, 480};
    QTimer frameTimer_;
    double offsetTime_ = 0;
    int flag_ = avoidOverlap;
    double opacity_ = 1;
    double scrollAreaProportion_ = 1;
    double keepOutBand_ = 0;
    quint64 droppedCount_ = 0;
    DanmakuStats stats_;
    // The size and scroll area the items on screen were laid out for.
    DanmakuLanes lanes_;
    qreal targetDpr_ = 1;
    std::vector<Active> active_;
    DanmakuArrivals arrivals_;
    DanmakuSpriteCache sprites_;

    DanmakuBlitter blitter_;
};
