#pragma once

#include "danmaku/render/BaseDanmaku.h"

// An item that stands centred at the top or the bottom of the view for its life time.
class FixedDanmaku final : public BaseDanmaku {
public:
    enum class Position : int {
        bottom = 0,
        top = 1,
    };

    // position: a Position code (any other value stands at the top); lifeTime in seconds
    // of the engine's clock.
    FixedDanmaku(QString text, QColor textColor, QFont font, int effectStyle, int position, double lifeTime);

    Position position() const { return position_; }
    double lifeTime() const { return lifeTime_; }

private:
    Position position_;
    double lifeTime_;
};
