#include "session/DanmakuFeeder.h"

#include <QHash>
#include <algorithm>
#include <cmath>

#include "danmaku/DanmakuFilter.h"
#include "danmaku/DanmakuManager.h"
#include "danmaku/DuplicateMerger.h"
#include "danmaku/render/BaseDanmaku.h"
#include "storage/Preferences.h"
#include "support/Background.h"

DanmakuFeeder::DanmakuFeeder(DanmakuEngine* engine, Preferences& preferences, const DanmakuManager& manager)
    : engine_(engine),
      preferences_(preferences),
      manager_(manager),
      shown_(preferences.isShowDanmaku.get()) {}

void DanmakuFeeder::setShown(bool shown) {
    if (shown == shown_) {
        return;
    }
    shown_ = shown;
    if (engine_ && !shown) {
        engine_->clear();
    }
    scheduler_.reset();
}

void DanmakuFeeder::setTable(DanmakuTable table) {
    setTable(std::make_shared<const DanmakuTable>(std::move(table)));
}

void DanmakuFeeder::setTable(std::shared_ptr<const DanmakuTable> table) {
    table_ = table ? std::move(table) : std::make_shared<const DanmakuTable>();
    deriveMerged(true);
    if (changedCallBack_) changedCallBack_();
}

void DanmakuFeeder::restart(DanmakuTable table) {
    table_ = std::make_shared<const DanmakuTable>(std::move(table));
    deriveMerged(true);
    sent_.clear();
    if (engine_) {
        engine_->setTime(0);
    }
    scheduler_.reset();
    if (changedCallBack_) changedCallBack_();
}

void DanmakuFeeder::seek(double time) {
    if (engine_) {
        // Cleared even when the time stays, since the second is handed over again.
        engine_->clear();
        engine_->setTime(time);
    }
    sent_.clear();
    scheduler_.reset();
    catchUp_ = true;
    // At once, not at the video's next tick: after a seek that may take a while to come, and
    // the picture would stay empty until then.
    feed();
}

int DanmakuFeeder::catchUpSeconds(double speed) {
    if (!std::isfinite(speed) || speed <= 0) {
        speed = 1;
    }
    // A scrolling item no wider than the view crosses it within twice the base duration; a
    // crawl slower than a quarter of the base speed is not worth a longer look back.
    const double scrolling = 2 * DanmakuEngine::kBaseDuration / std::max(speed, 0.25);
    return static_cast<int>(std::ceil(std::max(scrolling, DanmakuManager::kFixedLifeTime)));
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
    if (catchUp_) {
        catchUp_ = false;
        // What is already on its way at the new time: the seconds before, and the one sought,
        // at their own times, so that each item stands where it would be had play run on.
        const auto back = static_cast<quint64>(catchUpSeconds(manager_.style().speed));
        for (quint64 s = *second > back ? *second - back : 0; s <= *second; ++s) {
            handOver(s, std::nullopt);
        }
    } else {
        handOver(*second, t);
    }
    if (sent_.size() > sentLimit_) {
        forgetGoneItems();
    }
}

void DanmakuFeeder::handOver(quint64 second, std::optional<double> rendererTime) {
    const DanmakuTable& table = shownTable();
    const auto it = table.find(second);
    if (it == table.end()) {
        return;
    }
    // The style the items are made in, so that thinning them reads no preference either.
    const float density = manager_.style().density;
    // Copied: making an item may reach code that replaces the table while this loop runs.
    const std::vector<DanmakuFactory> factories = it->second;
    // Held: the filter may be replaced by the same code.
    const std::shared_ptr<const DanmakuFilter> filter = filter_ && !filter_->isEmpty() ? filter_ : nullptr;
    for (const DanmakuFactory& factory : factories) {
        if (filter && filter->blocks(factory.comment())) {
            continue;
        }
        if (!scheduler_.keep(density)) {
            continue;
        }
        std::shared_ptr<BaseDanmaku> item = factory(manager_);
        if (!item) {
            continue;
        }
        if (rendererTime) {
            item->setTime(DanmakuScheduler::placedTime(item->time(), second, *rendererTime));
        }
        sent_.push_back({item, factory.comment()});
        engine_->sendDanmaku(std::move(item));
    }
}

void DanmakuFeeder::setFilter(std::shared_ptr<const DanmakuFilter> filter) {
    filter_ = std::move(filter);
    deriveMerged(false);
    removeBlockedItems();
    if (changedCallBack_) changedCallBack_();
}

void DanmakuFeeder::setMergeDuplicates(bool merge) {
    if (merge == mergeDuplicates_) {
        return;
    }
    mergeDuplicates_ = merge;
    deriveMerged(true);
}

void DanmakuFeeder::deriveMerged(bool newTable) {
    const quint64 generation = ++generation_;
    if (newTable || !mergeDuplicates_) {
        merged_.reset();
    }
    if (!mergeDuplicates_) {
        return;
    }
    mergingGeneration_ = generation;
    std::shared_ptr<const DanmakuFilter> filter = filter_ && !filter_->isEmpty() ? filter_ : nullptr;
    Background::run(
        context_.get(),
        [merge = merge_, table = table_, filter = std::move(filter)] { return merge(*table, filter.get()); },
        [this, generation](DanmakuTable merged) {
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
            comments.insert(item.get(), &sent.comment);
            alive.push_back(std::move(item));
        }
    }
    const DanmakuFilter& filter = *filter_;
    engine_->removeIf([&comments, &filter](const BaseDanmaku& item) {
        const Comment* comment = comments.value(&item);
        return comment && filter.blocks(*comment);
    });
    forgetGoneItems();
}

void DanmakuFeeder::forgetGoneItems() {
    std::erase_if(sent_, [](const Sent& sent) { return sent.item.expired(); });
    sentLimit_ = std::max<size_t>(64, sent_.size() * 2);
}

void DanmakuFeeder::setDensityRandomSource(DanmakuScheduler::RandomSource source) {
    scheduler_.setRandomSource(std::move(source));
}

void DanmakuFeeder::applyFilterPreferences() {
    filterLoader_.load(preferences_,
                       [this](std::shared_ptr<const DanmakuFilter> filter) { setFilter(std::move(filter)); });
    setMergeDuplicates(preferences_.danmakuMergeDuplicates.get());
}
