/*
 * Turns a table of comments into a curve of how busy each stretch of an episode is. The bucket
 * width follows from the length, the comments are tallied per bucket, and the tally is blurred and
 * rescaled. An unusable length yields an empty tally and so an empty curve. Nothing is kept
 * between calls.
 */
#include "danmaku/DanmakuDensity.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "danmaku/DanmakuFilter.h"

double DanmakuDensity::bucketSeconds(double length) {
    if (!std::isfinite(length) || length <= 0) return kBucketSeconds;
    // Up to 10000 s the width stays 5 s; an episode of 20000 s gets 10 s.
    return std::max(kBucketSeconds, length / kMostBuckets);
}

std::vector<double> DanmakuDensity::counts(const DanmakuTable& table, const DanmakuFilter* filter,
                                           double offsetSeconds, double length, double bucketSeconds) {
    if (!std::isfinite(length) || length <= 0 || !(bucketSeconds > 0) || !std::isfinite(offsetSeconds))
        return {};
    const auto buckets = static_cast<size_t>(std::ceil(length / bucketSeconds));
    std::vector<double> counts(std::max<size_t>(buckets, 1), 0.0);
    const bool filtering = filter && !filter->isEmpty();
    for (const auto& [second, factories] : table) {
        // What has been tallied so far is still returned, so the result may be partial.
        if (filtering && DanmakuFilter::isWorkAbandoned()) break;
        for (const DanmakuFactory& factory : factories) {
            const double shows = factory.comment().time + offsetSeconds;
            // Written as a negation so that a NaN time is dropped too, before the cast to an
            // index.
            if (!(shows >= 0 && shows < length)) continue;
            if (filtering && filter->blocks(factory.comment())) continue;
            // Just under the end, the division can round up to the bucket count; the minimum keeps
            // the index inside.
            const auto at = std::min(counts.size() - 1, static_cast<size_t>(shows / bucketSeconds));
            counts[at] += 1;
        }
    }
    return counts;
}

std::vector<double> DanmakuDensity::smooth(const std::vector<double>& counts) {
    // exp(-d²/2) for d = 0…3 buckets away, normalised.
    constexpr std::array<double, 4> kWeights = {1.0, 0.6065306597, 0.1353352832, 0.0111089965};
    std::vector<double> smoothed(counts.size(), 0.0);
    const auto n = static_cast<std::ptrdiff_t>(counts.size());
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        double sum = 0;
        double weight = 0;
        for (std::ptrdiff_t d = -3; d <= 3; ++d) {
            const std::ptrdiff_t j = i + d;
            if (j < 0 || j >= n) continue;
            const double w = kWeights[static_cast<size_t>(std::abs(d))];
            sum += w * counts[static_cast<size_t>(j)];
            weight += w;
        }
        // Dividing by the weights actually used keeps the ends from sagging where neighbours are
        // missing.
        smoothed[static_cast<size_t>(i)] = sum / weight;
    }
    const double peak = smoothed.empty() ? 0 : *std::max_element(smoothed.begin(), smoothed.end());
    if (peak > 0) {
        for (double& value : smoothed) value /= peak;
    }
    return smoothed;
}

std::vector<double> DanmakuDensity::curve(const DanmakuTable& table, const DanmakuFilter* filter,
                                          double offsetSeconds, double length) {
    return smooth(counts(table, filter, offsetSeconds, length, bucketSeconds(length)));
}
