#pragma once

#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

#include "danmaku/DanmakuTable.h"
#include "danmaku/render/DanmakuEngine.h"
#include "player/DanmakuScheduler.h"

class DanmakuFilter;
class Preferences;

// Hands the danmaku of the playing item to the renderer, one second at a time: it owns the
// table of the item's danmaku and the scheduler that knows which second went last, and on
// every tick of the video's clock sends the renderer the danmaku of a second it has not yet
// sent, thinned by the density preference.
//
// A new table (another item, a local file picked mid-play) leaves the renderer's clock where
// it is: its danmaku start with the next second handed over. A seek clears the renderer and
// forgets the last second, so the second sought is handed over again even when it is the
// same second as before.
//
// Filtering. Comments a filter blocks are not handed over; a new filter applies from the
// next second handed over, and the items it blocks that are on screen or waiting leave at
// once. With merging on, the feeder hands over the table that DuplicateMerger derives from
// the item's table (kept as it came, so a change can derive it again).
//
// Hidden danmaku cost nothing: while hidden nothing is handed over (the renderer holds
// nothing, so it neither lays out nor draws); shown again, they start with the current second.
class DanmakuFeeder {
public:
    DanmakuFeeder(DanmakuEngine* engine, Preferences& preferences);

    // The item's danmaku as they came, before filtering or merging.
    const DanmakuTable& table() const { return table_; }
    void setTable(DanmakuTable table);

    // A new item starts: the renderer's clock back to 0, nothing handed over yet.
    void restart(DanmakuTable table);
    // The video jumped to time (seconds).
    void seek(double time);
    // The video's clock moved: hands over the renderer's current second if it is new.
    void feed();

    // Whether the danmaku are shown; the isShowDanmaku preference until set.
    bool isShown() const { return shown_; }
    void setShown(bool shown);

    // The last second whose danmaku were handed to the renderer.
    std::optional<quint64> danmakuTime() const { return scheduler_.danmakuTime(); }
    // Null or an empty filter blocks nothing, at no cost per second.
    void setFilter(std::shared_ptr<const DanmakuFilter> filter);
    // The block list, the kinds shown and merging, as the preferences say now.
    void applyFilterPreferences();
    // The filter in use; null until one is set.
    const std::shared_ptr<const DanmakuFilter>& filter() const { return filter_; }
    void setMergeDuplicates(bool merge);

    // For tests: the source of the density draws.
    void setDensityRandomSource(DanmakuScheduler::RandomSource source);

private:
    // An item handed over and the comment it shows, to find the items a new filter blocks.
    struct Sent {
        std::weak_ptr<BaseDanmaku> item;
        Comment comment;
    };
    const DanmakuTable& shownTable() const { return merged_ ? *merged_ : table_; }
    void deriveMerged();
    void removeBlockedItems();
    void forgetGoneItems();

    QPointer<DanmakuEngine> engine_;
    Preferences& preferences_;
    DanmakuTable table_;
    DanmakuScheduler scheduler_;
    std::shared_ptr<const DanmakuFilter> filter_;
    bool mergeDuplicates_ = false;
    std::optional<DanmakuTable> merged_;
    std::vector<Sent> sent_;
    size_t sentLimit_ = 64;  // forget the gone items when there are more
    bool shown_ = true;
};
