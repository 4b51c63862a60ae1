#include "danmaku/render/DanmakuStats.h"

#include <algorithm>
#include <chrono>
#include <utility>

void DanmakuStats::countFrame(int onScreen, bool moving, qint64 nowNs) {
    ++period_.frames;
    period_.onScreen = onScreen;
    period_.mostOnScreen = std::max(period_.mostOnScreen, onScreen);
    // Only a frame that follows a moving one by the repaint timer says how smooth motion is;
    // the first after a pause or an idle wait would measure the wait.
    if (moving && lastMovingFrameNs_ >= 0) {
        period_.intervalsMs.push_back(static_cast<double>(nowNs - lastMovingFrameNs_) / 1e6);
    }
    lastMovingFrameNs_ = moving && onScreen > 0 ? nowNs : -1;
}

DanmakuStats::Period DanmakuStats::take() {
    Period taken = std::move(period_);
    period_ = Period();
    // Items still on screen are still on screen in the next period.
    period_.onScreen = taken.onScreen;
    period_.mostOnScreen = taken.onScreen;
    return taken;
}

qint64 DanmakuStats::monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
