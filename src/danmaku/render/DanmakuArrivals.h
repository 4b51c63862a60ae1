#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "danmaku/render/BaseDanmaku.h"

// The items sent to the engine and not yet on screen: those whose time has not come, and
// those fallen due that wait for a frame to take them. Due items leave in time order (ties
// in the order sent), a frame's worth at a time, so a flood of items due together is spread
// over several frames instead of holding one; those that wait too long are given up.
class DanmakuArrivals {
public:
    using Item = std::shared_ptr<BaseDanmaku>;

    void add(Item item);
    // Moves every item whose time is not after now to the due ones.
    void collectDue(double now);
    // Takes up to `most` of the due items, earliest first.
    std::vector<Item> takeDue(std::size_t most);
    // Gives up the due items that have waited longer than `longestWait` clock seconds since
    // they fell due, and returns them.
    std::vector<Item> dropStale(double now, double longestWait);

    bool empty() const { return due_.empty() && waiting_.empty(); }
    bool hasDue() const { return !due_.empty(); }
    // The earliest time of an item not yet due.
    std::optional<double> nextTime() const;

    void forEach(const std::function<void(const Item&)>& visit) const;
    // Removes the items the predicate holds for and returns how many.
    std::size_t removeIf(const std::function<bool(const Item&)>& predicate);
    void clear();

private:
    struct Entry {
        Item item;
        unsigned long long seq = 0;
        double dueSince = 0;  // the clock time it was first found due
    };

    std::vector<Entry> waiting_;
    std::vector<Entry> due_;  // in time order
    unsigned long long nextSeq_ = 0;
};
