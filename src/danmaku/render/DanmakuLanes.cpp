/*
 * Finds a lane for an item and computes where it stands at a given time. chooseLane counts, lane
 * by lane, the placed items that clashes() reports, and clashes() compares positions from xAt. A
 * scrolling item must have gone through anchor first, since xAt and clashes read the x0, t0, v and
 * end it stores. The setters leave those stored values alone, so after a change of size an item
 * keeps its old motion until it is anchored again.
 */
#include "danmaku/render/DanmakuLanes.h"

#include <algorithm>
#include <cmath>

#include "danmaku/render/FixedDanmaku.h"
#include "danmaku/render/ScrollDanmaku.h"

namespace {

// Slack for comparing lane edges, so that items that merely touch do not clash.
constexpr double kEpsilon = 1e-6;

}  // namespace

bool DanmakuLanes::Placed::fromBottom() const {
    return fixed && fixed->position() == FixedDanmaku::Position::bottom;
}

int DanmakuLanes::chooseLane(const Placed& candidate, double from, const std::vector<Placed>& placed,
                             int preferred) const {
    const double height = laneFloor();
    if (candidate.h <= 0) {
        return -1;
    }
    // A leftover strip lower than the item is no lane: 100 points at height 30 give 3 lanes. The
    // slack keeps a quotient rounded just under a whole number from losing one.
    const int lanes = static_cast<int>(std::floor((laneSpace(candidate) + kEpsilon) / candidate.h));
    if (lanes <= 0) {
        return -1;
    }
    const bool fromBottom = candidate.fromBottom();
    std::vector<int> clashCount(static_cast<size_t>(lanes), 0);
    for (const Placed& other : placed) {
        if (!clashes(other, candidate, from)) {
            continue;
        }
        // The other's rows, counted the way the candidate counts its lanes.
        const double top = fromBottom ? height - (other.y + other.h) : other.y;
        const double bottom = top + other.h;
        // With candidate height 20, an item from 30 to 60 covers lanes 1 and 2. One wholly outside
        // the candidate's lanes gives first > last and counts nowhere.
        const int first = std::max(0, static_cast<int>(std::floor((top + kEpsilon) / candidate.h)));
        const int last =
            std::min(lanes - 1, static_cast<int>(std::ceil((bottom - kEpsilon) / candidate.h)) - 1);
        for (int lane = first; lane <= last; ++lane) {
            ++clashCount[static_cast<size_t>(lane)];
        }
    }
    const int fewest = *std::min_element(clashCount.begin(), clashCount.end());
    if (avoidOverlap_ && fewest > 0) {
        return -1;
    }
    if (preferred >= 0 && preferred < lanes && clashCount[static_cast<size_t>(preferred)] == fewest) {
        return preferred;
    }
    // On a tie the lowest number wins, the lane nearest the edge that the candidate counts from.
    return static_cast<int>(std::find(clashCount.begin(), clashCount.end(), fewest) - clashCount.begin());
}

double DanmakuLanes::laneFloor() const {
    // A band taller than the view leaves height 0, not a negative one.
    return std::max(0.0, size_.height() - std::max(0.0, keepOut_));
}

double DanmakuLanes::laneSpace(const Placed& placed) const {
    return placed.scroll ? std::min(size_.height() * scrollArea_, laneFloor()) : laneFloor();
}

double DanmakuLanes::laneY(const Placed& placed, int lane) const {
    return placed.fromBottom() ? laneFloor() - (lane + 1) * placed.h : lane * placed.h;
}

double DanmakuLanes::yAt(const Placed& placed, double t) const {
    const double progress = (t - placed.slideStart) / kSlideDuration;
    // The default slideStart of minus infinity makes progress infinite, so an item that never slid
    // is at y at once. The negated test also sends NaN here.
    if (!(progress < 1)) {
        return placed.y;
    }
    // Eased out, so that it settles rather than stops.
    const double eased = 1 - (1 - std::max(0.0, progress)) * (1 - std::max(0.0, progress));
    // Halfway through the time, eased is 0.75: a slide from 0 to 40 is at 30.
    return placed.slideFrom + (placed.y - placed.slideFrom) * eased;
}

double DanmakuLanes::xAt(const Placed& placed, double t) const {
    if (placed.scroll) {
        return placed.x0 + placed.v * (t - placed.t0);
    }
    return (size_.width() - placed.w) / 2;
}

double DanmakuLanes::crossingSpeed(const ScrollDanmaku& item) const {
    double speed = item.speed();
    if (!std::isfinite(speed) || speed <= 0) {
        speed = 1;
    }
    return (size_.width() + kReferenceWidth) * speed / kBaseDuration;
}

double DanmakuLanes::velocity(const Placed& placed) const {
    const double magnitude = crossingSpeed(*placed.scroll);
    return placed.scroll->direction() == ScrollDanmaku::Direction::rightToLeft ? -magnitude : magnitude;
}

void DanmakuLanes::anchor(Placed& placed, double x, double t) const {
    placed.x0 = x;
    placed.t0 = t;
    placed.v = velocity(placed);
    // Moving left, the item has left when its right edge reaches 0; moving right, when its left
    // edge reaches the view's width.
    placed.end = placed.v < 0 ? t + (x + placed.w) / -placed.v : t + (size_.width() - x) / placed.v;
}

bool DanmakuLanes::clashes(const Placed& a, const Placed& b, double from) const {
    // Until one of them has left the view; motion is linear, so a gap that holds on the
    // same side at both ends of that span holds all along it.
    const double until = std::min(a.end, b.end);
    if (!(until > from)) {
        return false;
    }
    const auto side = [&](double t) {
        const double xa = xAt(a, t);
        const double xb = xAt(b, t);
        if (xb >= xa + a.w + kHorizontalGap) {
            return 1;
        }
        if (xb + b.w + kHorizontalGap <= xa) {
            return -1;
        }
        return 0;
    };
    const int before = side(from);
    // Opposite sides at the two ends mean that one passed through the other.
    return before == 0 || before != side(until);
}
