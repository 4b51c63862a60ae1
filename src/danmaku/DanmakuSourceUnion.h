#pragma once

#include <vector>

#include "danmaku/Comment.h"
#include "danmaku/DanmakuFilter.h"
#include "danmaku/DanmakuSource.h"

// What the screen shows of several sources: the comments of every enabled source, each at its
// time in the video (DanmakuSource::videoTime), in time order. A comment that another source
// already brought (the same text once folded and trimmed, within kCrossWindow seconds after
// offsets) is left out, so that two overlapping sources do not show it twice; repeats within
// one source are its own and stay, for the filters' duplicate merge to handle like any other.
// When two sources bring the same comment, the copy of the source earlier in the list shows,
// at its own time: the first source is the reference the others are aligned to, so its copy
// is the one in step with the video.
//
// Pure functions over values: safe on a worker thread.
class DanmakuSourceUnion {
public:
    static constexpr double kCrossWindow = 2.0;

    struct Combined {
        std::vector<Comment> comments;  // in time order; sources in list order break ties
        // By source: how many of its comments show (after offsets, cuts and duplicates).
        std::vector<qsizetype> shown;
        // Comments left out as another source's duplicates.
        qsizetype duplicates = 0;
    };

    static Combined combine(const std::vector<DanmakuSource>& sources);

    // By source: its comments, and how many of them the filter blocks (none without a filter).
    static std::vector<DanmakuFilter::Count> count(const std::vector<DanmakuSource>& sources,
                                                   const DanmakuFilter* filter);
};
