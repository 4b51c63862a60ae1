#pragma once

#include <QtGlobal>
#include <functional>
#include <optional>

// When the player hands danmaku to the renderer: once per whole second of the renderer's
// clock, each danmaku kept with a chance of density / 10, placed within the coming second.
class DanmakuScheduler {
public:
    // Uniform values in [0, 2^24); the system's random source unless a test sets another.
    using RandomSource = std::function<quint32()>;

    DanmakuScheduler();
    void setRandomSource(RandomSource source);

    // The second to hand over for the renderer's time t, marked as processed; absent when t is
    // negative or not finite, or when that second was the last one processed.
    std::optional<quint64> takeSecond(double rendererTime);
    // The last second processed; absent until the first hand-over after a reset.
    std::optional<quint64> danmakuTime() const { return danmakuTime_; }
    void reset() { danmakuTime_.reset(); }

    // A draw r uniform in [0, 10): k × 2⁻²⁴ × 10 for a 24-bit k.
    float draw();
    // Whether one danmaku survives the density (0…10) draw: kept unless r > density.
    bool keep(float density) { return !(draw() > density); }

    // The time a danmaku of second s with time itemTime gets when handed over at renderer time t:
    // it keeps its place within the second, counted from now.
    static double placedTime(double itemTime, quint64 second, double rendererTime) {
        return itemTime - static_cast<double>(second) + rendererTime;
    }

private:
    RandomSource random_;
    std::optional<quint64> danmakuTime_;
};
