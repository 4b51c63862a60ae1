/*
 * Lays timed text items out in lanes and draws them, reading positions from a clock whose readings
 * are shifted by an offset. Sent items wait in arrivals_ until advance() finds them due, picks a
 * lane and moves them to active_; paint(), renderTo() and frame() each run advance() first and
 * then read positions for the same moment. Setters mostly just record the wanted value and ask for
 * a repaint, and advance() notices the difference from what lanes_ was laid out for. A single
 * timer drives motion, and reschedule() decides whether it runs and how long it waits. An item
 * carries a callback into the engine for as long as it is held, so each way out of active_ or
 * arrivals_ goes through unwatch().
 */
#include "danmaku/render/DanmakuEngine.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include "danmaku/render/FixedDanmaku.h"
#include "danmaku/render/ScrollDanmaku.h"

namespace {

// A time write that moves the clock by less than this is no seek.
constexpr double kSameTime = 1e-3;
// Longest wait between two checks while only future items are held.
constexpr double kLongestWaitMs = 1000;

}  // namespace

DanmakuEngine::DanmakuEngine(QObject* parent) : DanmakuEngine(DanmakuClock::Source(), parent) {}

DanmakuEngine::DanmakuEngine(DanmakuClock::Source monotonicSource, QObject* parent)
    : QObject(parent), clock_(std::move(monotonicSource)) {
    frameTimer_.setTimerType(Qt::PreciseTimer);
    connect(&frameTimer_, &QTimer::timeout, this, &DanmakuEngine::onFrameTimer);
    // Gives lanes_ the default size at once, so the first advance() does not take it for a resize.
    lanes_.setSize(viewSize_);
}

DanmakuEngine::~DanmakuEngine() {
    // Items are shared and may outlive the engine, so their callbacks are taken off here.
    clearItems();
}

void DanmakuEngine::setViewSize(const QSizeF& size) {
    if (size == viewSize_) {
        return;
    }
    viewSize_ = size;
    // Only the wish is stored; the next advance() sees that lanes_ still has the old size and lays
    // out again.
    requestPaint();
    emit viewSizeChanged(size);
}

double DanmakuEngine::time() const {
    return clock_.time() - offsetTime_;
}

void DanmakuEngine::setTime(double time) {
    if (!std::isfinite(time)) {
        return;
    }
    // The write is judged by how far time() moves, not by the value passed. With an offset of 2
    // and time() at 10, setTime(12.0005) moves it by 0.0005, so the items stay; setTime(15) moves
    // it by 3 and clears them. Regular small corrections from a player therefore do not empty the
    // screen.
    const double before = this->time();
    clock_.setTime(time);
    if (std::abs(this->time() - before) > kSameTime) {
        clearItems();
        requestPaint();
    }
    // Needed even for a tiny move, because a timer sleeping until the next item was set from the
    // old time.
    reschedule();
}

void DanmakuEngine::setOffsetTime(double offsetTime) {
    if (!std::isfinite(offsetTime)) {
        return;
    }
    const double before = time();
    offsetTime_ = offsetTime;
    if (std::abs(time() - before) > kSameTime) {
        clearItems();
        requestPaint();
    }
    reschedule();
}

void DanmakuEngine::setRate(double rate) {
    clock_.setRate(rate);
    // The sleep until a waiting item is in real milliseconds and so depends on the rate: 0.8 clock
    // seconds are 800 ms at rate 1 and 400 ms at rate 2.
    reschedule();
}

void DanmakuEngine::start() {
    clock_.start();
    reschedule();
}

void DanmakuEngine::pause() {
    clock_.pause();
    frameTimer_.stop();
    // One last frame at the time the clock stopped, so the picture matches it.
    requestPaint();
}

void DanmakuEngine::sendDanmaku(std::shared_ptr<BaseDanmaku> item) {
    // A NaN or infinite time has no usable place in the time order and might never fall due, so
    // such an item is refused without being watched.
    if (!item || !std::isfinite(item->time())) {
        return;
    }
    // Worked out now, since the item is moved away two lines below.
    const bool due = !(item->time() > time());
    // An item has one callback slot, so sending it to another engine redirects its change notices
    // there.
    watch(item);
    arrivals_.add(std::move(item));
    if (isStarted()) {
        reschedule();
    } else if (due) {
        // No timer runs while paused, so a due item needs this request to be seen. A future one
        // changes nothing in the picture yet.
        requestPaint();
    }
}

// Lists what is on screen first, then what arrivals_ still holds, whether due or not.
std::vector<DanmakuHolder> DanmakuEngine::displayedItems() const {
    std::vector<DanmakuHolder> holders;
    holders.reserve(active_.size());
    for (const Active& active : active_) {
        holders.push_back({active.item});
    }
    arrivals_.forEach([&holders](const std::shared_ptr<BaseDanmaku>& item) { holders.push_back({item}); });
    return holders;
}

void DanmakuEngine::clear() {
    clearItems();
    requestPaint();
    reschedule();
}

size_t DanmakuEngine::removeIf(const std::function<bool(const BaseDanmaku&)>& predicate) {
    const auto gone = [&predicate](const std::shared_ptr<BaseDanmaku>& item) {
        if (!predicate(*item)) {
            return false;
        }
        // Detached before the engine drops its reference: whoever sent the item may still hold and
        // change it.
        unwatch(item);
        return true;
    };
    const size_t removed =
        std::erase_if(active_, [&gone](const Active& active) { return gone(active.item); }) +
        arrivals_.removeIf(gone);
    if (removed > 0) {
        requestPaint();
        reschedule();
    }
    return removed;
}

void DanmakuEngine::setFlag(int flag) {
    flag_ = flag;
    // Applies to lane choices made from now on. Nothing is laid out again here, so items on screen
    // keep their lanes for the moment.
    lanes_.setAvoidOverlap(flag & avoidOverlap);
}

void DanmakuEngine::setScrollAreaProportion(double proportion) {
    // Written as a negated comparison so that NaN is turned away together with negative values.
    if (!(proportion >= 0)) {
        return;
    }
    // Capped before the comparison, so that 1.5 on top of a current 1 counts as no change.
    proportion = std::min(proportion, 1.0);
    if (proportion == scrollAreaProportion_) {
        return;
    }
    scrollAreaProportion_ = proportion;
    requestPaint();
}

void DanmakuEngine::setKeepOutBand(double height) {
    if (std::isnan(height)) {
        return;
    }
    height = std::max(height, 0.0);
    if (height == keepOutBand_) {
        return;
    }
    keepOutBand_ = height;
    requestPaint();
}

void DanmakuEngine::setOpacity(double opacity) {
    // clamp() would let NaN through, as comparisons with it are false.
    if (std::isnan(opacity)) {
        return;
    }
    opacity_ = std::clamp(opacity, 0.0, 1.0);
    requestPaint();
}

std::vector<DanmakuEngine::FrameItem> DanmakuEngine::frame(double atTime) {
    // atTime takes the place of time() throughout; the engine's clock is not moved. Unlike
    // collect(), the list below also includes items that lie wholly outside the left or right
    // edge.
    advance(atTime);
    std::vector<FrameItem> items;
    items.reserve(active_.size());
    for (const Active& active : active_) {
        items.push_back({active.item,
                         QRectF(lanes_.xAt(active, atTime), lanes_.yAt(active, atTime), active.w, active.h)});
    }
    return items;
}

void DanmakuEngine::renderTo(QImage& target, double atTime) {
    if (target.isNull()) {
        return;
    }
    const qreal dpr = target.devicePixelRatio();
    // The layout works in points: an image 1920 by 1080 pixels with a ratio of 2 is laid out as
    // 960 by 540.
    const QSize logical(qRound(target.width() / dpr), qRound(target.height() / dpr));
    viewSize_ = QSizeF(logical);
    // Set before advance(), so that sprites of newly placed items are made at the image's ratio
    // and collect() need not make them a second time.
    targetDpr_ = dpr;
    advance(atTime);
    collect(atTime, dpr, blitter_.nextFrame());
    blitter_.renderTo(target, opacity_, lanes_.size().width());
}

std::vector<DanmakuEngine::ShownItem> DanmakuEngine::shownItems() const {
    const double now = time();
    const double width = lanes_.size().width();
    std::vector<ShownItem> shown;
    shown.reserve(active_.size());
    for (const Active& active : active_) {
        const double x = lanes_.xAt(active, now);
        // An item that merely touches an edge has nothing inside the view and is left out.
        if (x + active.w <= 0 || x >= width) {
            continue;
        }
        const BaseDanmaku& item = *active.item;
        // The sprite needs the look only; a standing item carries it as well as any.
        auto look = std::make_shared<const FixedDanmaku>(item.text(), item.textColor(), item.font(),
                                                         item.effectStyle(), 0, 1.0);
        shown.push_back({std::move(look), QPointF(x, active.y)});
    }
    return shown;
}

void DanmakuEngine::paintShown(QPainter& painter, const std::vector<ShownItem>& items, double opacity,
                               qreal devicePixelRatio) {
    // Also catches NaN; the ratio is a divisor further down.
    if (!(devicePixelRatio > 0)) {
        return;
    }
    // Text drawn below a ratio of 1 loses glyphs: drawn at 1 and scaled down instead.
    const qreal spriteRatio = std::max<qreal>(1, devicePixelRatio);
    const bool scaled = spriteRatio != devicePixelRatio;
    painter.save();
    // Multiplies the opacity the painter came with, where paint() replaces it; restore() puts the
    // old one back.
    painter.setOpacity(painter.opacity() * std::clamp(opacity, 0.0, 1.0));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scaled);
    for (const ShownItem& shown : items) {
        const DanmakuSprite sprite = DanmakuSprite::make(*shown.look, spriteRatio);
        if (sprite.isNull()) {
            continue;
        }
        if (scaled) {
            // At a ratio of 0.5 the sprite is made at 1, so its offset is divided by 1, the ratio
            // it was made at, and not by 0.5.
            painter.drawImage(shown.position + QPointF(sprite.offset()) / spriteRatio, sprite.image());
            continue;
        }
        // Whole device pixels of the copy, as paint() places them on the screen.
        const QPointF device(std::round(shown.position.x() * devicePixelRatio),
                             std::round(shown.position.y() * devicePixelRatio));
        // The position is rounded before the offset, itself in whole pixels, is added. At a ratio
        // of 2, x = 10.3 gives 20.6, rounded to 21, which is 10.5 points.
        painter.drawImage((device + QPointF(sprite.offset())) / devicePixelRatio, sprite.image());
    }
    painter.restore();
}

void DanmakuEngine::paint(QPainter& painter, qreal devicePixelRatio) {
    targetDpr_ = devicePixelRatio;
    // Read once, so that layout and drawing agree on the moment although the clock runs on.
    const double now = time();
    advance(now);
    collect(now, devicePixelRatio, blitter_.nextFrame());
    // Rounded up so that a partly covered last row is drawn too: 375.5 points at 1.5 are 563.25
    // pixels, hence 564 rows.
    const int deviceHeight = static_cast<int>(std::ceil(lanes_.size().height() * devicePixelRatio));
    blitter_.paint(painter, devicePixelRatio, deviceHeight, opacity_, lanes_.size().width());
    stats_.countFrame(static_cast<int>(active_.size()), isStarted());
}

// The blits point at images inside active_, so they must be drawn before active_ changes again.
// That is why the callers finish advance() first and hand the list to the blitter straight after.
void DanmakuEngine::collect(double now, qreal devicePixelRatio, std::vector<Blit>& blits) {
    const double width = lanes_.size().width();
    for (Active& active : active_) {
        const double x = lanes_.xAt(active, now);
        if (x + active.w <= 0 || x >= width) {
            continue;
        }
        // The target's ratio may change while an item is on screen, for instance when a window
        // moves to another display. The sprite is then replaced, while w and h stay as laid out.
        if (active.sprite.devicePixelRatio() != devicePixelRatio) {
            active.sprite = sprites_.sprite(*active.item, devicePixelRatio);
        }
        if (active.sprite.isNull()) {
            continue;
        }
        // Whole device pixels: a plain blit, and crisp glyphs.
        const QPoint device =
            QPoint(static_cast<int>(std::lround(x * devicePixelRatio)),
                   static_cast<int>(std::lround(lanes_.yAt(active, now) * devicePixelRatio))) +
            active.sprite.offset();
        blits.push_back({QRect(device, active.sprite.image().size()), &active.sprite.image()});
    }
}

// Must cover each cause for which advance() places or moves items, or a partial repaint would miss
// rows. Items that merely end are not a cause: they only vacate rows that drawnRows() already
// reports.
bool DanmakuEngine::layoutPending() const {
    if (viewSize_ != lanes_.size() || lanes_.scrollArea() != scrollAreaProportion_ ||
        lanes_.keepOut() != keepOutBand_ || arrivals_.hasDue()) {
        return true;
    }
    // Due before the paint this asks for, at the latest a frame interval from now.
    const double soon = time() + 2.0 * kFrameInterval / 1000 * clock_.rate();
    if (const auto next = arrivals_.nextTime(); next && *next <= soon) {
        return true;
    }
    return std::any_of(active_.begin(), active_.end(),
                       [](const Active& active) { return active.item->version_ != active.version; });
}

QRegion DanmakuEngine::changingRegion() const {
    const QRect view(QPoint(0, 0), viewSize_.toSize());
    if (layoutPending()) {
        return QRegion(view);
    }
    std::vector<std::pair<double, double>> rows = blitter_.drawnRows();
    rows.reserve(rows.size() + active_.size());
    const double now = time();
    for (const Active& active : active_) {
        // A sliding item sweeps the rows between where it was and where it goes.
        const double top = std::min(active.y, active.slideFrom);
        // A slide begun while paused has a start of minus infinity, so it counts as finished here.
        const bool sliding = now < active.slideStart + kSlideDuration;
        rows.emplace_back(sliding ? top : active.y,
                          (sliding ? std::max(active.y, active.slideFrom) : active.y) + active.h);
    }
    std::sort(rows.begin(), rows.end());
    QRegion region;
    // Sorted by top edge, rows that overlap or lie at most a point apart grow into one band. Each
    // band is then widened by a point on both sides against rounding: 10.4 to 40.2 becomes 9 to
    // 42.
    for (size_t i = 0; i < rows.size();) {
        double top = rows[i].first;
        double bottom = rows[i].second;
        for (++i; i < rows.size() && rows[i].first <= bottom + 1; ++i) {
            bottom = std::max(bottom, rows[i].second);
        }
        const int y = static_cast<int>(std::floor(top)) - 1;
        region += QRect(0, y, view.width(), static_cast<int>(std::ceil(bottom)) + 1 - y);
    }
    return region & view;
}

void DanmakuEngine::onFrameTimer() {
    // Done here as well as in paint(), so that ended items leave and the timer can stop even if
    // the view does not paint.
    advance(time());
    requestPaint();
    reschedule();
}

void DanmakuEngine::reschedule() {
    if (!clock_.isRunning() || (active_.empty() && arrivals_.empty())) {
        frameTimer_.stop();
        return;
    }
    int interval = kFrameInterval;
    // Due items left over by the per-frame limit keep the frame interval going, even with nothing
    // on screen yet.
    if (active_.empty() && !arrivals_.hasDue()) {
        // Nothing to move: sleep until the first waiting item is due.
        const double next = arrivals_.nextTime().value_or(std::numeric_limits<double>::infinity());
        const double waitMs = (next - time()) / clock_.rate() * 1000;
        // The cap is applied before the conversion to int, which an infinite wait would not
        // survive. Rounding up avoids waking just before the item is due. An item 5 seconds off at
        // rate 1 gives 1000 ms, after which the wait is worked out again.
        interval = waitMs > 0 ? static_cast<int>(std::ceil(std::min(waitMs, kLongestWaitMs))) : 0;
    }
    // Starting a running timer restarts its countdown, so a burst of sends would keep pushing the
    // next frame back if the same interval were set each time.
    if (!frameTimer_.isActive() || frameTimer_.interval() != interval) {
        frameTimer_.start(interval);
    }
}

void DanmakuEngine::requestPaint() {
    emit repaintNeeded();
}

void DanmakuEngine::itemChanged() {
    if (isStarted()) {
        // While started, a frame to come picks the change up through version_; paused, no frame
        // comes unless one is asked for.
        reschedule();
    } else {
        requestPaint();
    }
}

void DanmakuEngine::watch(const std::shared_ptr<BaseDanmaku>& item) {
    // The guarded pointer turns the callback into a no-op once the engine is gone, rather than
    // leaving it with a dangling this.
    item->changedCallBack_ = [self = QPointer<DanmakuEngine>(this)] {
        if (self) {
            self->itemChanged();
        }
    };
}

void DanmakuEngine::unwatch(const std::shared_ptr<BaseDanmaku>& item) {
    item->changedCallBack_ = nullptr;
}

// Neither repaints nor touches the timer; callers that go on running do that themselves.
void DanmakuEngine::clearItems() {
    for (const Active& active : active_) {
        unwatch(active.item);
    }
    arrivals_.forEach(&DanmakuEngine::unwatch);
    active_.clear();
    arrivals_.clear();
}

// The order matters. Geometry and item changes come first, then ended items leave so that they
// hold no lane, then the rest is placed again, and only then are new items fitted in around a
// settled layout.
void DanmakuEngine::advance(double now) {
    bool moved = false;
    const QSizeF size = viewSize_;
    if (size != lanes_.size()) {
        // Items keep where they are; the new width gives new velocities.
        std::vector<double> xs;
        // Read before setSize(), while lanes_ still describes the layout the items are moving in.
        xs.reserve(active_.size());
        for (const Active& active : active_) {
            xs.push_back(lanes_.xAt(active, now));
        }
        lanes_.setSize(size);
        for (size_t i = 0; i < active_.size(); ++i) {
            if (active_[i].scroll) {
                lanes_.anchor(active_[i], xs[i], now);
            }
        }
        moved = true;
    }
    if (lanes_.scrollArea() != scrollAreaProportion_) {
        lanes_.setScrollArea(scrollAreaProportion_);
        moved = true;
    }
    if (lanes_.keepOut() != keepOutBand_) {
        const bool grew = keepOutBand_ > lanes_.keepOut();
        lanes_.setKeepOut(keepOutBand_);
        // moved is not set, because a full relayout would choose lanes anew for the scrolling
        // items too.
        if (grew) {
            liftOutOfBand(now);
        }
    }
    for (Active& active : active_) {
        if (active.item->version_ != active.version) {
            refresh(active, now);
            moved = true;
        }
    }

    std::erase_if(active_, [now](const Active& active) {
        if (active.end <= now) {
            unwatch(active.item);
            return true;
        }
        return false;
    });
    if (moved) {
        relayout(now);
    }

    arrivals_.collectDue(now);
    activateDue(now);
}

void DanmakuEngine::activateDue(double now) {
    if (!arrivals_.hasDue()) {
        return;
    }
    // The budget counts the items that cost a sprite; those found gone without one (the
    // seconds before a seek) do not use it up.
    int budget = kMostActivationsPerFrame;
    // Each batch is no larger than the remaining budget, so the budget cannot go below zero. If 60
    // of the first 64 items are already gone, 4 are used up and the next batch may take 60. The
    // loop ends because each pass takes items out of the due list.
    while (budget > 0 && arrivals_.hasDue()) {
        for (std::shared_ptr<BaseDanmaku>& item : arrivals_.takeDue(static_cast<std::size_t>(budget))) {
            if (hasEnded(*item, now)) {
                unwatch(item);
                continue;
            }
            --budget;
            Active active;
            // From here item is empty and active.item owns the object; the two typed pointers
            // below only borrow it, and at most one is expected to be set.
            active.item = std::move(item);
            active.scroll = dynamic_cast<ScrollDanmaku*>(active.item.get());
            active.fixed = dynamic_cast<FixedDanmaku*>(active.item.get());
            if (activate(active, now)) {
                active_.push_back(std::move(active));
            } else {
                unwatch(active.item);
            }
        }
    }
    // What a flood left waiting too long would come in late and mostly find no lane.
    for (const std::shared_ptr<BaseDanmaku>& item : arrivals_.dropStale(now, kLongestDueWait)) {
        unwatch(item);
        ++droppedCount_;
        stats_.countDropped();
    }
}

bool DanmakuEngine::activate(Active& active, double now) {
    if (!active.scroll && !active.fixed) {
        return false;
    }
    BaseDanmaku& item = *active.item;
    active.version = item.version_;
    // The sprite comes before the rest because its width sets where a left-to-right item starts
    // and how long a crossing lasts.
    active.sprite = sprites_.sprite(item, targetDpr_);
    active.w = active.sprite.size().width();
    active.h = active.sprite.size().height();
    if (active.scroll) {
        const bool leftward = active.scroll->direction() == ScrollDanmaku::Direction::rightToLeft;
        // Anchored at the item's own time and not at now, so a late item appears part of the way
        // across. At 125 points a second on an 800-point view, a leftward item 2 seconds late
        // stands at 800 - 250 = 550. The check on end below relies on this call for scrolling
        // items.
        lanes_.anchor(active, leftward ? lanes_.size().width() : -active.w, item.time());
    } else {
        active.end = item.time() + active.fixed->lifeTime();
    }
    // Its whole life already passed (or it has none): nothing to show.
    if (!(active.end > now)) {
        return false;
    }
    const int lane = lanes_.chooseLane(active, now, active_);
    // Without a lane the item is dropped and counted, unlike one whose life had already passed,
    // which goes uncounted.
    if (lane < 0) {
        ++droppedCount_;
        stats_.countDropped();
        return false;
    }
    active.lane = lane;
    active.y = lanes_.laneY(active, lane);
    stats_.countShown();
    return true;
}

bool DanmakuEngine::hasEnded(const BaseDanmaku& item, double now) const {
    if (const auto* standing = dynamic_cast<const FixedDanmaku*>(&item)) {
        return !(item.time() + standing->lifeTime() > now);
    }
    const auto* scrolling = dynamic_cast<const ScrollDanmaku*>(&item);
    if (!scrolling) {
        // An item of neither kind cannot be placed, so it counts as ended and costs no sprite.
        return true;
    }
    const double speed = lanes_.crossingSpeed(*scrolling);
    const double width = lanes_.size().width();
    // Crossing the view alone takes this long, whatever the text: the usual case, no measuring.
    if (item.time() + width / speed > now) {
        return false;
    }
    // The text's advance and a line's height of slack for the sprite's padding and overhang:
    // never narrower than the sprite, so nothing still on its way is taken for gone.
    const QFontMetricsF metrics(item.font());
    // At 125 points a second on an 800-point view the view alone takes 6.4 seconds. With a
    // textWidth of 200 the whole crossing takes 8, so an item 7 seconds old is measured and kept,
    // and one 9 seconds old is gone.
    const double textWidth = metrics.horizontalAdvance(item.text()) + metrics.height();
    return !(item.time() + (width + textWidth) / speed > now);
}

void DanmakuEngine::refresh(Active& active, double now) {
    // Taken before the size and motion are renewed, so that a scrolling item carries on from where
    // it is seen. Its lane is left to the relayout() that advance() runs afterwards.
    const double x = lanes_.xAt(active, now);
    active.version = active.item->version_;
    active.sprite = sprites_.sprite(*active.item, targetDpr_);
    active.w = active.sprite.size().width();
    active.h = active.sprite.size().height();
    if (active.scroll) {
        lanes_.anchor(active, x, now);
    }
}

void DanmakuEngine::relayout(double now) {
    // Everyone in the order they came is placed again against those before, keeping
    // their lane when it is still free, so that nothing jumps without need.
    std::vector<Active> placed;
    placed.reserve(active_.size());
    for (Active& active : active_) {
        // Compared only with the items already in placed, so in a conflict the earlier one keeps
        // its lane and the later one moves or is dropped.
        const int lane = lanes_.chooseLane(active, now, placed, active.lane);
        if (lane < 0) {
            ++droppedCount_;
            stats_.countDropped();
            unwatch(active.item);
            continue;
        }
        active.lane = lane;
        active.y = lanes_.laneY(active, lane);
        placed.push_back(std::move(active));
    }
    active_ = std::move(placed);
}

void DanmakuEngine::liftOutOfBand(double now) {
    const double floor = lanes_.laneFloor();
    for (size_t i = 0; i < active_.size(); ++i) {
        // The small tolerance keeps an item that ends right at the floor from being moved by
        // rounding. With the floor at 420, one from 395 to 420 stays and one from 400 to 425 is
        // lifted.
        if (!active_[i].fixed || !(active_[i].y + active_[i].h > floor + 1e-6)) {
            continue;
        }
        // Placed against everyone else, in its place in the drawing order.
        const auto at = active_.begin() + static_cast<std::ptrdiff_t>(i);
        // Taken out of active_ so that it does not clash with itself in chooseLane(), then put
        // back at the same index, which also keeps the loop's count right.
        Active moving = std::move(*at);
        active_.erase(at);
        const int lane = lanes_.chooseLane(moving, now, active_);
        if (lane >= 0) {
            // Read before y and slideStart change, so an item caught in the middle of a slide goes
            // on from where it is seen.
            moving.slideFrom = lanes_.yAt(moving, now);
            // While paused the clock stands still and a slide would hang at its start; a start
            // infinitely long ago makes it finished at once.
            moving.slideStart = isStarted() ? now : -std::numeric_limits<double>::infinity();
            moving.lane = lane;
            moving.y = lanes_.laneY(moving, lane);
        }
        // Also reached when no lane was free: the item goes back with its old lane and position
        // and is not counted as dropped.
        active_.insert(active_.begin() + static_cast<std::ptrdiff_t>(i), std::move(moving));
    }
}
