#pragma once

#include <QPointer>
#include <optional>

#include "danmaku/DanmakuTable.h"
#include "danmaku/render/DanmakuEngine.h"
#include "player/DanmakuScheduler.h"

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
// Hidden danmaku cost nothing: while hidden nothing is handed over (the renderer holds
// nothing, so it neither lays out nor draws); shown again, they start with the current second.
class DanmakuFeeder {
public:
    DanmakuFeeder(DanmakuEngine* engine, Preferences& preferences);

    const DanmakuTable& table() const { return table_; }
    void setTable(DanmakuTable table) { table_ = std::move(table); }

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
    // For tests: the source of the density draws.
    void setDensityRandomSource(DanmakuScheduler::RandomSource source);

private:
    QPointer<DanmakuEngine> engine_;
    Preferences& preferences_;
    DanmakuTable table_;
    DanmakuScheduler scheduler_;
    bool shown_ = true;
};
