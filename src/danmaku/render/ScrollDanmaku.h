#pragma once

#include "danmaku/render/BaseDanmaku.h"

// An item that crosses the view. At speed 1 it moves at (view width + 200) / 8 points per
// second, whatever the width of its own text, so items never catch up with each other.
class ScrollDanmaku final : public BaseDanmaku {
public:
    enum class Direction : int {
        rightToLeft = 1,
        leftToRight = 2,
    };

    // effectStyle: a BaseDanmaku::EffectStyle code; direction: a Direction code (any
    // other value moves right to left).
    ScrollDanmaku(QString text, QColor textColor, QFont font, int effectStyle, int direction);

    Direction direction() const { return direction_; }

    // A factor on the base speed; values that are not a positive number count as 1.
    double speed() const { return speed_; }
    void setSpeed(double speed);

private:
    Direction direction_;
    double speed_ = 1;
};
