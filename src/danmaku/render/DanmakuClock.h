#pragma once

#include <QtGlobal>
#include <functional>

// The renderer's own clock, in seconds: while running it advances with a monotonic
// source scaled by the rate; while paused it stands still; a write sets it at once.
class DanmakuClock {
public:
    // Monotonic nanoseconds. Tests pass a source of their own so no time has to pass.
    using Source = std::function<qint64()>;

    // Without a source the clock follows a QElapsedTimer.
    explicit DanmakuClock(Source source = {});

    double time() const;
    void setTime(double seconds);  // ignored unless finite

    double rate() const { return rate_; }
    void setRate(double rate);  // ignored unless finite and positive

    void start();
    void pause();
    bool isRunning() const { return running_; }

private:
    Source source_;
    double base_ = 0;      // the time at anchorNs_
    qint64 anchorNs_ = 0;  // source reading when base_ was taken (running only)
    double rate_ = 1;
    bool running_ = false;
};
