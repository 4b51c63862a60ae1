/*
 * Builds items that stand at one edge, turning the position code into an enumerator: 0 gives
 * bottom; 1, 7 or -3 give top.
 */
#include "danmaku/render/FixedDanmaku.h"

#include <utility>

FixedDanmaku::FixedDanmaku(QString text, QColor textColor, QFont font, int effectStyle, int position,
                           double lifeTime)
    : BaseDanmaku(std::move(text), std::move(textColor), std::move(font), effectStyle),
      position_(position == static_cast<int>(Position::bottom) ? Position::bottom : Position::top),
      lifeTime_(lifeTime) {}
