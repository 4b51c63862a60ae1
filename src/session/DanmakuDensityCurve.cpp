/*
 * Gathers requests for the density curve and computes it in the background. invalidate() moves
 * generation_ on and starts the timer, whose end runs compute(). take() stores a result only while
 * its generation is still the latest.
 */
#include "session/DanmakuDensityCurve.h"

#include "danmaku/DanmakuDensity.h"
#include "danmaku/DanmakuFilter.h"
#include "support/Background.h"

DanmakuDensityCurve::DanmakuDensityCurve(InputCallBack input, QObject* parent)
    : QObject(parent), input_(std::move(input)) {
    timer_.setSingleShot(true);
    // A new item brings its table, its length and maybe a filter within moments of each other.
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, &DanmakuDensityCurve::compute);
}

void DanmakuDensityCurve::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled_) {
        invalidate();
        return;
    }
    // A result still on its way now fails the check in take() and cannot refill the curve.
    ++generation_;
    running_ = 0;
    timer_.stop();
    if (!values_.empty()) {
        values_.clear();
        emit changed();
    }
}

void DanmakuDensityCurve::invalidate() {
    if (!enabled_) return;
    ++generation_;
    // Starting again restarts the wait: requests at 0, 20 and 40 ms give one compute() at about 90
    // ms.
    timer_.start();
}

void DanmakuDensityCurve::compute() {
    const Input input = input_ ? input_() : Input();
    const quint64 generation = generation_;
    // Written as !(length > 0) so that NaN counts as no length too.
    if (!input.table || input.table->empty() || !(input.length > 0)) {
        take(generation, {});
        return;
    }
    running_ = generation;
    Background::run(
        this,
        [input] {
            return DanmakuDensity::curve(*input.table, input.filter.get(), input.offsetSeconds, input.length);
        },
        [this, generation](std::vector<double> values) { take(generation, std::move(values)); });
}

void DanmakuDensityCurve::take(quint64 generation, std::vector<double> values) {
    if (generation != generation_) return;
    running_ = 0;
    if (values == values_) return;
    values_ = std::move(values);
    emit changed();
}
