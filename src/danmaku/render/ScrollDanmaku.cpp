/*
 * Builds items that cross the view, with any direction code but leftToRight's falling back to
 * rightToLeft, and reports a new speed through markChanged().
 */
#include "danmaku/render/ScrollDanmaku.h"

#include <utility>

ScrollDanmaku::ScrollDanmaku(QString text, QColor textColor, QFont font, int effectStyle, int direction)
    : BaseDanmaku(std::move(text), std::move(textColor), std::move(font), effectStyle),
      direction_(direction == static_cast<int>(Direction::leftToRight) ? Direction::leftToRight
                                                                       : Direction::rightToLeft) {}

void ScrollDanmaku::setSpeed(double speed) {
    // Setting the same speed again must not count as a change.
    if (speed == speed_) {
        return;
    }
    speed_ = speed;
    markChanged();
}
