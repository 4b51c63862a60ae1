#include "player/DanmakuFeeder.h"

#include "danmaku/render/BaseDanmaku.h"
#include "storage/Preferences.h"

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
    scheduler_.reset();
}

void DanmakuFeeder::restart(DanmakuTable table) {
    table_ = std::move(table);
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
    const auto it = table_.find(*second);
    if (it == table_.end()) {
        return;
    }
    const float density = preferences_.danmakuDensity.get();
    // Copied: making an item may reach code that replaces the table while this loop runs.
    const std::vector<DanmakuFactory> factories = it->second;
    for (const DanmakuFactory& factory : factories) {
        if (!scheduler_.keep(density)) {
            continue;
        }
        std::shared_ptr<BaseDanmaku> item = factory();
        if (!item) {
            continue;
        }
        item->setTime(DanmakuScheduler::placedTime(item->time(), *second, t));
        engine_->sendDanmaku(std::move(item));
    }
}

void DanmakuFeeder::setDensityRandomSource(DanmakuScheduler::RandomSource source) {
    scheduler_.setRandomSource(std::move(source));
}
