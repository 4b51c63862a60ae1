/*
 * The time is a base plus the nanoseconds since an anchor reading, scaled by the rate. Pausing, or
 * changing the rate while running, folds the elapsed part into the base.
 */
#include "danmaku/render/DanmakuClock.h"

#include <QElapsedTimer>
#include <cmath>
#include <utility>

DanmakuClock::DanmakuClock(Source source) : source_(std::move(source)) {
    if (!source_) {
        QElapsedTimer timer;
        timer.start();
        source_ = [timer] { return timer.nsecsElapsed(); };
    }
}

double DanmakuClock::time() const {
    if (!running_) {
        return base_;
    }
    return base_ + static_cast<double>(source_() - anchorNs_) * 1e-9 * rate_;
}

void DanmakuClock::setTime(double seconds) {
    if (!std::isfinite(seconds)) {
        return;
    }
    base_ = seconds;
    if (running_) {
        anchorNs_ = source_();
    }
}

void DanmakuClock::setRate(double rate) {
    if (!std::isfinite(rate) || rate <= 0) {
        return;
    }
    // Re-anchor first so the time already run keeps the old rate.
    if (running_) {
        const qint64 now = source_();
        // With base 10, rate 1 and 2 s run, the base becomes 12; a new rate of 2 counts on from
        // there instead of jumping to 14.
        base_ += static_cast<double>(now - anchorNs_) * 1e-9 * rate_;
        anchorNs_ = now;
    }
    rate_ = rate;
}

void DanmakuClock::start() {
    if (running_) {
        return;
    }
    anchorNs_ = source_();
    running_ = true;
}

void DanmakuClock::pause() {
    if (!running_) {
        return;
    }
    base_ = time();
    running_ = false;
}
