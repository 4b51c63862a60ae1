#pragma once

#include <QtGlobal>
#include <unordered_map>
#include <vector>

#include "danmaku/DanmakuFactory.h"

// Whole second (the entry's time truncated toward zero) to the factories of the entries of
// that second, in the order the entries came. The keys carry no order.
using DanmakuTable = std::unordered_map<quint64, std::vector<DanmakuFactory>>;
