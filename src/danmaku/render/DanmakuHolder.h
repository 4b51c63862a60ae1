#pragma once

#include <memory>

#include "danmaku/render/BaseDanmaku.h"

// One entry of the engine's list of displayed items; it may hold no item.
struct DanmakuHolder {
    std::shared_ptr<BaseDanmaku> item;
};
