#pragma once

#include <QSizeF>
#include <limits>
#include <memory>
#include <vector>

#include "danmaku/render/BaseDanmaku.h"
#include "danmaku/render/DanmakuSprite.h"

class FixedDanmaku;
class ScrollDanmaku;

// Where the items on screen stand and how they move: the view divided into lanes one line of
// an item's font high, and scrolling motion as a straight line in time. Pure geometry over a
// laid-out size and scroll area; the engine decides when to lay out and what to keep.
//
// Scrolling items keep to the scroll area, the top scrollArea() share of the view, and cross
// it at (width + kReferenceWidth) * speed / kBaseDuration points per second, the same for
// every text width. Fixed items stand centred; top ones count their lanes from the top of the
// view, bottom ones from the top of the keep-out band (the view's bottom without one),
// whatever the area. No lane reaches into the keep-out band. Two items clash when they
// overlap, or one catches up with the other, before either has left the view; a fixed item
// and a scrolling one clash too, so that neither is placed where it would print over the
// other.
class DanmakuLanes {
public:
    static constexpr double kBaseDuration = 8.0;      // seconds to cross kReferenceWidth + view width
    static constexpr double kReferenceWidth = 200.0;  // points
    static constexpr double kHorizontalGap = 16.0;    // points kept between items in a lane
    static constexpr double kSlideDuration = 0.25;    // seconds a fixed item takes to move lanes

    // An item on screen and its motion, in points of the view.
    struct Placed {
        std::shared_ptr<BaseDanmaku> item;
        ScrollDanmaku* scroll = nullptr;  // the item, when it scrolls
        FixedDanmaku* fixed = nullptr;    // the item, when it stands
        quint64 version = 0;              // the item's version the sprite and motion are for
        DanmakuSprite sprite;
        double w = 0;  // size in points
        double h = 0;
        int lane = -1;
        double y = 0;
        // Moving to y from slideFrom, from the clock time slideStart on, for kSlideDuration.
        double slideFrom = 0;
        double slideStart = -std::numeric_limits<double>::infinity();
        // Scrolling motion: x(t) = x0 + v * (t - t0), v in points per clock second.
        double x0 = 0;
        double t0 = 0;
        double v = 0;
        double end = 0;  // the clock time at which the item has left

        bool fromBottom() const;
    };

    QSizeF size() const { return size_; }
    void setSize(const QSizeF& size) { size_ = size; }
    double scrollArea() const { return scrollArea_; }
    void setScrollArea(double proportion) { scrollArea_ = proportion; }
    // Points at the bottom of the view that no lane reaches into (a subtitle's area); 0 none.
    double keepOut() const { return keepOut_; }
    void setKeepOut(double band) { keepOut_ = band; }
    // Where lanes end: the top of the keep-out band.
    double laneFloor() const;
    // Without it, an item that finds no free lane takes the one with the fewest clashes.
    void setAvoidOverlap(bool avoid) { avoidOverlap_ = avoid; }

    // The lane for the candidate against those placed, from the time from on; the
    // preferred lane when it is as good as any; -1 when none will do.
    int chooseLane(const Placed& candidate, double from, const std::vector<Placed>& placed,
                   int preferred = -1) const;
    double laneY(const Placed& placed, int lane) const;
    double xAt(const Placed& placed, double t) const;
    double yAt(const Placed& placed, double t) const;
    // Points per second at which the item crosses the view, whatever its direction.
    double crossingSpeed(const ScrollDanmaku& item) const;
    // A scrolling item at x at time t: its motion from there and when it has left.
    void anchor(Placed& placed, double x, double t) const;
    bool clashes(const Placed& a, const Placed& b, double from) const;

private:
    // The height the candidate's lanes may fill: the scroll area for scrolling items.
    double laneSpace(const Placed& placed) const;
    double velocity(const Placed& placed) const;

    QSizeF size_;
    double scrollArea_ = 1;
    double keepOut_ = 0;
    bool avoidOverlap_ = true;
};
