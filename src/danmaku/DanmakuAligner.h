#pragma once

#include <QCoreApplication>
#include <QString>
#include <vector>

#include "danmaku/Comment.h"
#include "danmaku/DanmakuSource.h"

// Finds how a source's comments must be shifted to meet a reference source's, from the
// comments themselves: a comment both sources carry (the same text once folded and trimmed)
// appears in both at the same moment of the picture, so the differences of their times pile up
// at the true offset while chance pairs spread out. Where the pile moves along the video (a
// scene cut or inserted in one release), the offset is given in segments.
//
// Texts repeated more than kMaxRepeats times in either source ("233", "哈哈哈") are left out:
// they pair with everything and carry no timing.
//
// A pure function over values, meant for a worker thread.
class DanmakuAligner {
    Q_DECLARE_TR_FUNCTIONS(DanmakuAligner)

public:
    static constexpr int kMaxRepeats = 8;
    // The fewest comments an offset must be seen in before it is believed.
    static constexpr int kMinMatches = 20;
    // Pairs within this distance of an offset count for it, seconds.
    static constexpr double kTolerance = 0.6;

    struct Alignment {
        bool found = false;
        double offset = 0;
        // From a video time on, another offset (DanmakuSource::segments).
        std::vector<DanmakuSource::Segment> segments;
        // Comments seen at the offsets found.
        int matches = 0;

        // "+12.4 s，匹配 318 条", then "；12:00 起 −85.0 s" for each segment; or why nothing
        // was found.
        QString description() const;
    };

    // reference: comments at their times in the video; other: comments at their own times.
    // The result, applied to other (DanmakuSource::offset and setSegments), shows its comments
    // at the reference's times. Offsets beyond DanmakuSource::kOffsetLimit are not looked for.
    static Alignment align(const std::vector<Comment>& reference, const std::vector<Comment>& other);
};
