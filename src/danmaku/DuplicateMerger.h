#pragma once

#include "danmaku/DanmakuTable.h"

class DanmakuFilter;

// Shows repeats of a comment as one: comments whose texts read the same once folded and
// trimmed (TextFolding::foldTrimmed), within kWindow seconds of the first of them, become
// that first comment, at its time, counting them all. A comment past the window starts a
// new group. Comments the filter blocks take no part, so they neither show nor count.
class DuplicateMerger {
public:
    static constexpr double kWindow = 20.0;  // seconds, from the group's first comment

    static DanmakuTable merge(const DanmakuTable& table, const DanmakuFilter* filter);
};
