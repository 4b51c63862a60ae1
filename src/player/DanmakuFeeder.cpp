/*
 * Feeds the engine the comments of the playback second that the scheduler hands out, leaving out
 * those blocked by the filter or thinned by the density. A change of table, filter or merging goes
 * through deriveMerged, which prepares a merged table on a worker. Items sent are remembered
 * weakly beside their comments, so that a new filter can also remove what is already in the
 * engine.
 */
#include "player/DanmakuFeeder.h"

#include <QHash>

#include "danmaku/DanmakuFilter.h"
#include "danmaku/DuplicateMerger.h"
#include "danmaku/render/BaseDanmaku.h"
#include "storage/Preferences.h"
#include "support/Background.h"

// The preference is read only here; later changes must come through setShown. The density, by
// contrast, is read anew in feed.
DanmakuFeeder::DanmakuFeeder(DanmakuEngine* engine, Preferences& preferences)
    : engine_(engine), preferences_(preferences), shown_(preferences.isShowDanmaku.get()) {}

void DanmakuFeeder::setShown(bool shown) {
    if (shown == shown_) {
        return;
    }
    shown_ = shown;
    if (engine_ && !shown) {
        engine_->clear();
    }
    // Makes the scheduler hand over the current second again, since hiding has cleared its items
    // from the engine.
    scheduler_.reset();
}

// Replaces the table during playback: engine time, sent items and scheduler stay as they are,
// unlike in restart.
void DanmakuFeeder::setTable(DanmakuTable table) {
    table_ = std::make_shared<const DanmakuTable>(std::move(table));
    deriveMerged(true);
}

void DanmakuFeeder::restart(DanmakuTable table) {
    table_ = std::make_shared<const DanmakuTable>(std::move(table));
    deriveMerged(true);
    sent_.clear();
    if (engine_) {
        engine_->setTime(0);
    }
    scheduler_.reset();
}

void DanmakuFeeder::seek(double time) {
    if (engine_) {
        // Cleared even when the time stays, since the second is handed over again.
        engine_->clear();
        engine_->setTime(time);
    }
    sent_.clear();
    scheduler_.reset();
}

void DanmakuFeeder::feed() {
    if (!engine_ || !shown_) {
        return;
    }
    const double t = engine_->time();
    const auto second = scheduler_.takeSecond(t);
    if (!second) {
        return;
    }
    const DanmakuTable& table = shownTable();
    const auto it = table.find(*second);
    if (it == table.end()) {
        return;
    }
    const float density = preferences_.danmakuDensity.get();
    // Copied: making an item may reach code that replaces the table while this loop runs.
    const std::vector<DanmakuFactory> factories = it->second;
    // Held: the filter may be replaced by the same code.
    const std::shared_ptr<const DanmakuFilter> filter = filter_ && !filter_->isEmpty() ? filter_ : nullptr;
    for (const DanmakuFactory& factory : factories) {
        if (filter && filter->blocks(factory.comment())) {
            continue;
        }
        // Asked only for comments that passed the filter, so blocked ones take no part in the
        // thinning.
        if (!scheduler_.keep(density)) {
            continue;
        }
        std::shared_ptr<BaseDanmaku> item = factory();
        if (!item) {
            continue;
        }
        item->setTime(DanmakuScheduler::placedTime(item->time(), *second, t));
        // Must come before the send, whose move leaves item empty. The entry does not keep the
        // item alive.
        sent_.push_back({item, factory.comment()});
        engine_->sendDanmaku(std::move(item));
    }
    if (sent_.size() > sentLimit_) {
        forgetGoneItems();
    }
}

void DanmakuFeeder::setFilter(std::shared_ptr<const DanmakuFilter> filter) {
    filter_ = std::move(filter);
    // Merging depends on the filter too, so the merged table is derived again from the unmerged
    // one.
    deriveMerged(false);
    removeBlockedItems();
}

void DanmakuFeeder::setMergeDuplicates(bool merge) {
    if (merge == mergeDuplicates_) {
        return;
    }
    mergeDuplicates_ = merge;
    deriveMerged(true);
}

void DanmakuFeeder::deriveMerged(bool newTable) {
    // Raised even when merging is off, so that a merge still running finds its number outdated and
    // its result is dropped.
    const quint64 generation = ++generation_;
    // A merged table of the old table is useless for a new one. After a mere filter change it
    // stays until its replacement arrives.
    if (newTable || !mergeDuplicates_) {
        merged_.reset();
    }
    if (!mergeDuplicates_) {
        return;
    }
    mergingGeneration_ = generation;
    std::shared_ptr<const DanmakuFilter> filter = filter_ && !filter_->isEmpty() ? filter_ : nullptr;
    // The worker shares ownership of the table and filter it reads, so replacing either member
    // meanwhile leaves its input intact.
    Background::run(
        context_.get(),
        [merge = merge_, table = table_, filter = std::move(filter)] { return merge(*table, filter.get()); },
        [this, generation](DanmakuTable merged) {
            // Two quick filter changes may start merges 5 and 6; only the result of 6 is taken,
            // whichever ends first.
            if (generation != generation_) {
                return;  // derived from a table or filter that is gone
            }
            merged_ = std::move(merged);
            mergingGeneration_ = 0;
        });
}

void DanmakuFeeder::removeBlockedItems() {
    forgetGoneItems();
    if (!engine_ || !filter_ || filter_->isEmpty() || sent_.empty()) {
        return;
    }
    QHash<const BaseDanmaku*, const Comment*> comments;
    comments.reserve(static_cast<qsizetype>(sent_.size()));
    std::vector<std::shared_ptr<BaseDanmaku>> alive;  // kept alive while their addresses are keys
    alive.reserve(sent_.size());
    for (const Sent& sent : sent_) {
        if (std::shared_ptr<BaseDanmaku> item = sent.item.lock()) {
            // The address of the comment stays valid because sent_ is not changed until removeIf
            // has returned.
            comments.insert(item.get(), &sent.comment);
            alive.push_back(std::move(item));
        }
    }
    const DanmakuFilter& filter = *filter_;
    engine_->removeIf([&comments, &filter](const BaseDanmaku& item) {
        const Comment* comment = comments.value(&item);
        // An item without an entry in the map gives null and is kept.
        return comment && filter.blocks(*comment);
    });
    forgetGoneItems();
}

void DanmakuFeeder::forgetGoneItems() {
    std::erase_if(sent_, [](const Sent& sent) { return sent.item.expired(); });
    // Doubling spaces out the sweeps made by feed: with 100 items left, the next comes once more
    // than 200 are listed; with 10 left, the limit is 64.
    sentLimit_ = std::max<size_t>(64, sent_.size() * 2);
}

void DanmakuFeeder::setDensityRandomSource(DanmakuScheduler::RandomSource source) {
    scheduler_.setRandomSource(std::move(source));
}

void DanmakuFeeder::applyFilterPreferences() {
    filterLoader_.load(preferences_,
                       [this](std::shared_ptr<const DanmakuFilter> filter) { setFilter(std::move(filter)); });
    // An unchanged setting returns early there, so applying the preferences again starts no merge
    // from this call.
    setMergeDuplicates(preferences_.danmakuMergeDuplicates.get());
}
