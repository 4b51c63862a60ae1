#pragma once

#include <vector>

#include "danmaku/DanmakuTable.h"

class DanmakuFilter;

// How lively each part of an episode is: the comments that show in each few seconds of it,
// smoothed into a curve that peaks at 1, for drawing over the slider. Plain functions of the
// table, safe on any thread (a long episode's table takes a worker some milliseconds).
class DanmakuDensity {
public:
    static constexpr double kBucketSeconds = 5;
    // However long the episode, the curve has no more points than a wide screen has pixels.
    static constexpr int kMostBuckets = 2000;

    // The seconds one bucket spans for an episode of length seconds: kBucketSeconds, or more
    // for an episode that would need more than kMostBuckets.
    static double bucketSeconds(double length);
    // The comments of the table that the filter lets through (null: every one) in each bucket
    // of bucketSeconds across [0, length), counted at the time they show: their own time
    // plus offsetSeconds (the global danmaku offset). Those that show outside the episode
    // count nowhere. Empty when the length is unknown (0, negative or not finite). Stops early
    // once the filter's work is abandoned.
    static std::vector<double> counts(const DanmakuTable& table, const DanmakuFilter* filter,
                                      double offsetSeconds, double length, double bucketSeconds);
    // The counts smoothed over their neighbours (a Gaussian of one bucket) and scaled so that
    // the highest point is 1; all zero stays all zero.
    static std::vector<double> smooth(const std::vector<double>& counts);
    // The curve of the episode: counts at bucketSeconds(length), smoothed.
    static std::vector<double> curve(const DanmakuTable& table, const DanmakuFilter* filter,
                                     double offsetSeconds, double length);
};
