/*
 * Items enter an unordered waiting list, collectDue moves those whose time has come into a list
 * kept sorted by time and send order, and takeDue and dropStale empty that list. Times of waiting
 * items are read afresh at each call, so an item may be given another time while it waits.
 */
#include "danmaku/render/DanmakuArrivals.h"

#include <algorithm>
#include <iterator>
#include <utility>

void DanmakuArrivals::add(Item item) {
    waiting_.push_back({std::move(item), nextSeq_++});
}

void DanmakuArrivals::collectDue(double now) {
    if (waiting_.empty()) {
        return;
    }
    // The entries still to wait stay in front and a time equal to now counts as due: at now = 5
    // the times 7, 5, 3 split into 7 and 5, 3.
    const auto firstDue = std::stable_partition(waiting_.begin(), waiting_.end(),
                                                [now](const Entry& entry) { return entry.item->time() > now; });
    if (firstDue == waiting_.end()) {
        return;
    }
    const auto byTime = [](const Entry& a, const Entry& b) {
        return a.item->time() < b.item->time() || (a.item->time() == b.item->time() && a.seq < b.seq);
    };
    // The new ones are sorted among themselves and merged behind those already waiting, so a
    // frame sorts only what arrived since the last.
    const auto waitingBefore = static_cast<std::ptrdiff_t>(due_.size());
    for (auto it = firstDue; it != waiting_.end(); ++it) {
        // The wait is measured from this moment, not from the item's own time, so an item sent
        // with a time long past still gets its full wait.
        it->dueSince = now;
        due_.push_back(std::move(*it));
    }
    waiting_.erase(firstDue, waiting_.end());
    std::stable_sort(due_.begin() + waitingBefore, due_.end(), byTime);
    std::inplace_merge(due_.begin(), due_.begin() + waitingBefore, due_.end(), byTime);
}

std::vector<DanmakuArrivals::Item> DanmakuArrivals::takeDue(std::size_t most) {
    const auto count = static_cast<std::ptrdiff_t>(std::min(most, due_.size()));
    std::vector<Item> taken;
    taken.reserve(static_cast<std::size_t>(count));
    for (auto it = due_.begin(); it != due_.begin() + count; ++it) {
        taken.push_back(std::move(it->item));
    }
    due_.erase(due_.begin(), due_.begin() + count);
    return taken;
}

std::vector<DanmakuArrivals::Item> DanmakuArrivals::dropStale(double now, double longestWait) {
    std::vector<Item> dropped;
    std::erase_if(due_, [&dropped, now, longestWait](Entry& entry) {
        if (now - entry.dueSince <= longestWait) {
            return false;
        }
        dropped.push_back(std::move(entry.item));
        return true;
    });
    return dropped;
}

std::optional<double> DanmakuArrivals::nextTime() const {
    if (waiting_.empty()) {
        return std::nullopt;
    }
    // The waiting entries are in no order of time, so each has to be looked at.
    double next = waiting_.front().item->time();
    for (const Entry& entry : waiting_) {
        next = std::min(next, entry.item->time());
    }
    return next;
}

void DanmakuArrivals::forEach(const std::function<void(const Item&)>& visit) const {
    for (const Entry& entry : due_) {
        visit(entry.item);
    }
    for (const Entry& entry : waiting_) {
        visit(entry.item);
    }
}

std::size_t DanmakuArrivals::removeIf(const std::function<bool(const Item&)>& predicate) {
    const auto gone = [&predicate](const Entry& entry) { return predicate(entry.item); };
    // The predicate runs once for each entry, so it may act on the items it condemns.
    return std::erase_if(due_, gone) + std::erase_if(waiting_, gone);
}

void DanmakuArrivals::clear() {
    due_.clear();
    waiting_.clear();
}
