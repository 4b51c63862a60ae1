#pragma once

#include <QtGlobal>
#include <vector>

// What the renderer did since the last take(), for measuring it from outside: items placed on
// screen, items dropped for want of room, and the intervals between frames drawn while items
// moved. Counting costs a few increments a frame, so it is always on; nobody reads it unless
// asked (see DanmakuStatsLog).
class DanmakuStats {
public:
    struct Period {
        quint64 shown = 0;    // items placed on screen
        quint64 dropped = 0;  // items that found no free lane, or lost theirs on a resize
        int frames = 0;       // frames drawn
        int onScreen = 0;     // items on screen at the last frame
        int mostOnScreen = 0;
        // Milliseconds between consecutive frames drawn while the clock ran with items on
        // screen; a pause, or a wait with nothing to move, starts a new run of frames.
        std::vector<double> intervalsMs;
    };

    void countShown() { ++period_.shown; }
    void countDropped() { ++period_.dropped; }
    // A frame drawn with onScreen items; moving: whether the renderer's clock runs.
    void countFrame(int onScreen, bool moving) { countFrame(onScreen, moving, monotonicNs()); }
    // The same at a given monotonic time (nanoseconds), for tests.
    void countFrame(int onScreen, bool moving, qint64 nowNs);

    // What was counted since the last call; counting starts afresh.
    Period take();

    static qint64 monotonicNs();

private:
    Period period_;
    qint64 lastMovingFrameNs_ = -1;  // the previous frame, when it moved something
};
