#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "danmaku/DanmakuFilterLoader.h"
#include "danmaku/DanmakuTable.h"
#include "danmaku/DuplicateMerger.h"
#include "danmaku/render/DanmakuEngine.h"
#include "session/DanmakuScheduler.h"

class DanmakuFilter;
class DanmakuManager;
class Preferences;

// Hands the danmaku of the playing item to the renderer, one second at a time: it owns the
// table of the item's danmaku and the scheduler that knows which second went last, and on
// every tick of the video's clock sends the renderer the danmaku of a second it has not yet
// sent, thinned by the density preference.
//
// A new table (another item, a local file picked mid-play) leaves the renderer's clock where
// it is: its danmaku start with the next second handed over. A seek clears the renderer and
// forgets the last second, so the second sought is handed over again even when it is the
// same second as before. The first hand-over after a seek also brings the danmaku of the
// catchUpSeconds() before it, each at its own time: the renderer shows at once those still
// on their way (where they would be by now) and discards the rest, so the picture is not
// empty until new danmaku come.
//
// Filtering. Comments a filter blocks are not handed over; a new filter applies from the
// next second handed over, and the items it blocks that are on screen or waiting leave at
// once. With merging on, the feeder hands over the table that DuplicateMerger derives from
// the item's table (kept as it came, so a change can derive it again).
//
// Merging a long episode's table takes a good part of a second, so it runs on a worker thread
// and the merged table is taken on the GUI thread when it comes; a result for a table or
// filter that has been replaced meanwhile is dropped (each derivation has a generation
// number). Until the result comes, the item's own table is handed over (filtered) after a new
// table, the previous merged table after a new filter.
//
// Hidden danmaku cost nothing: while hidden nothing is handed over (the renderer holds
// nothing, so it neither lays out nor draws); shown again, they start with the current second.
class DanmakuFeeder {
public:
    DanmakuFeeder(DanmakuEngine* engine, Preferences& preferences, const DanmakuManager& manager);

    // The item's danmaku as they came, before filtering or merging.
    const DanmakuTable& table() const { return *table_; }
    // The same, shared, for work on another thread.
    std::shared_ptr<const DanmakuTable> sharedTable() const { return table_; }
    void setTable(DanmakuTable table);
    // A table shared with whoever made it (never copied, never changed); null is an empty one.
    void setTable(std::shared_ptr<const DanmakuTable> table);

    // A new item starts: the renderer's clock back to 0, nothing handed over yet.
    void restart(DanmakuTable table);
    // The video jumped to time (seconds): what is on its way then is handed over at once.
    void seek(double time);
    // The video's clock moved: hands over the renderer's current second if it is new.
    void feed();
    // How many seconds before the one sought a seek hands over: enough for a scrolling item
    // as wide as the view at this speed factor to cross it, and for a fixed item's life.
    static int catchUpSeconds(double speed);

    // Whether the danmaku are shown; the isShowDanmaku preference until set.
    bool isShown() const { return shown_; }
    void setShown(bool shown);

    // The last second whose danmaku were handed to the renderer.
    std::optional<quint64> danmakuTime() const { return scheduler_.danmakuTime(); }
    // Null or an empty filter blocks nothing, at no cost per second.
    void setFilter(std::shared_ptr<const DanmakuFilter> filter);
    // The block list, the kinds shown and merging, as the preferences say now. A long block
    // list is made into a filter on a worker thread (DanmakuFilterLoader): it applies when ready.
    void applyFilterPreferences();
    // The filter in use; null until one is set.
    const std::shared_ptr<const DanmakuFilter>& filter() const { return filter_; }
    void setMergeDuplicates(bool merge);
    // Whether a merged table is being derived.
    bool isMerging() const { return mergingGeneration_ != 0 && mergingGeneration_ == generation_; }

    // For tests: what derives the merged table, on a worker thread.
    using MergeFunction = std::function<DanmakuTable(const DanmakuTable&, const DanmakuFilter*)>;
    void setMergeFunction(MergeFunction merge) { merge_ = std::move(merge); }

    // Called after the table or the filter changed.
    void setChangedCallBack(std::function<void()> callBack) { changedCallBack_ = std::move(callBack); }

    // For tests: the source of the density draws.
    void setDensityRandomSource(DanmakuScheduler::RandomSource source);

private:
    // An item handed over and the comment it shows, to find the items a new filter blocks.
    struct Sent {
        std::weak_ptr<BaseDanmaku> item;
        Comment comment;
    };
    const DanmakuTable& shownTable() const { return merged_ ? *merged_ : *table_; }
    // Sends the second's danmaku that pass the filter and the density: placed within the
    // coming second from rendererTime (see DanmakuScheduler::placedTime), or at their own
    // times without it.
    void handOver(quint64 second, std::optional<double> rendererTime);
    // Starts deriving the merged table; a new table drops the merged one at once.
    void deriveMerged(bool newTable);
    void removeBlockedItems();
    void forgetGoneItems();

    QPointer<DanmakuEngine> engine_;
    Preferences& preferences_;
    const DanmakuManager& manager_;
    // Shared with the worker that merges it, so that it is never copied.
    std::shared_ptr<const DanmakuTable> table_ = std::make_shared<const DanmakuTable>();
    DanmakuScheduler scheduler_;
    std::shared_ptr<const DanmakuFilter> filter_;
    DanmakuFilterLoader filterLoader_;
    bool mergeDuplicates_ = false;
    std::optional<DanmakuTable> merged_;
    MergeFunction merge_ = DuplicateMerger::merge;
    quint64 generation_ = 0;         // of the latest derivation asked for
    quint64 mergingGeneration_ = 0;  // of the derivation running, if it is the latest
    // Results are delivered only while this lives, that is while the feeder does.
    std::unique_ptr<QObject> context_ = std::make_unique<QObject>();
    std::vector<Sent> sent_;
    size_t sentLimit_ = 64;  // forget the gone items when there are more
    bool shown_ = true;
    bool catchUp_ = false;  // the next hand-over follows a seek
    std::function<void()> changedCallBack_;
};
