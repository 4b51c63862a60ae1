/*
 * Turns the renderer's clock into whole seconds, handing one on when it differs from the last, and
 * makes the random draws that decide which danmaku survive the density.
 */
#include "session/DanmakuScheduler.h"

#include <QRandomGenerator>
#include <cmath>

DanmakuScheduler::DanmakuScheduler()
    : random_([] { return QRandomGenerator::system()->generate() & 0xFFFFFFu; }) {}

void DanmakuScheduler::setRandomSource(RandomSource source) {
    if (source) {
        random_ = std::move(source);
    }
}

std::optional<quint64> DanmakuScheduler::takeSecond(double rendererTime) {
    // Beyond 2^63 s the conversion would be undefined; no clock gets there.
    if (!std::isfinite(rendererTime) || rendererTime < 0 || rendererTime >= 9.2e18) {
        return std::nullopt;
    }
    // Truncated, so 12.0 and 12.9 both give 12 and the second tick returns nothing.
    const auto second = static_cast<quint64>(rendererTime);
    if (danmakuTime_ && *danmakuTime_ == second) {
        return std::nullopt;
    }
    danmakuTime_ = second;
    return second;
}

float DanmakuScheduler::draw() {
    const quint32 k = random_() & 0xFFFFFFu;
    return static_cast<float>(k) * (1.0f / 16777216.0f) * 10.0f;
}
