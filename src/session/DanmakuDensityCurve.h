#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "danmaku/DanmakuTable.h"

class DanmakuFilter;

// The density curve of the playing item (DanmakuDensity::curve), kept for the screen and made
// again on a worker whenever what it depends on changes: the danmaku table (a source added,
// switched or moved), the filters, the global offset or the length. Changes that come together
// are taken together, and a result that a newer request overtook is dropped.
//
// Lives on the GUI thread.
class DanmakuDensityCurve final : public QObject {
    Q_OBJECT

public:
    // Where the request's parts come from, read when the work starts.
    struct Input {
        std::shared_ptr<const DanmakuTable> table;
        std::shared_ptr<const DanmakuFilter> filter;
        double offsetSeconds = 0;
        double length = 0;
    };
    using InputCallBack = std::function<Input()>;

    explicit DanmakuDensityCurve(InputCallBack input, QObject* parent = nullptr);

    // From 0 to 1, one point per DanmakuDensity::bucketSeconds(length) of the item; empty
    // without a length, without danmaku or while switched off.
    const std::vector<double>& values() const { return values_; }
    // Off, nothing is computed and the curve is empty.
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Something the curve depends on changed: it is made again soon.
    void invalidate();
    // Whether a new curve is being made.
    bool isPending() const { return timer_.isActive() || running_ != 0; }

signals:
    void changed();

private:
    void compute();
    void take(quint64 generation, std::vector<double> values);

    InputCallBack input_;
    std::vector<double> values_;
    bool enabled_ = true;
    QTimer timer_;
    quint64 generation_ = 0;
    quint64 running_ = 0;  // the generation being made, 0 for none
};
