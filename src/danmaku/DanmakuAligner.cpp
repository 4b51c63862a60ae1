#include "danmaku/DanmakuAligner.h"

#include <QHash>
#include <algorithm>
#include <cmath>

#include "danmaku/TextFolding.h"

namespace {

constexpr double kBin = 0.1;  // seconds per histogram bin
constexpr int kMaxPeaks = 4;  // a release with more scene changes than this is not guessed at

using Times = QHash<QString, std::vector<double>>;

Times timesByText(const std::vector<Comment>& comments) {
    Times times;
    times.reserve(static_cast<qsizetype>(comments.size()));
    for (const Comment& comment : comments) {
        if (!std::isfinite(comment.time)) {
            continue;
        }
        std::vector<double>& list = times[TextFolding::foldTrimmed(comment.message)];
        // Past the limit the text is dropped anyway: stop growing its list.
        if (list.size() <= static_cast<size_t>(DanmakuAligner::kMaxRepeats)) {
            list.push_back(comment.time);
        }
    }
    return times;
}

// A comment of the other source and the shift that would put it on a reference comment.
struct Pair {
    double time;   // in the other source
    double delta;  // reference time minus that
};

double median(std::vector<double> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

struct Peak {
    double offset = 0;
    int support = 0;
};

// The strongest offsets: the fullest windows of the histogram, each taken out with its
// surroundings before the next is looked for.
std::vector<Peak> findPeaks(const std::vector<Pair>& pairs) {
    const double limit = DanmakuSource::kOffsetLimit;
    const auto binCount = static_cast<size_t>(std::lround(2 * limit / kBin)) + 1;
    std::vector<int> bins(binCount, 0);
    for (const Pair& pair : pairs) {
        ++bins[static_cast<size_t>(std::lround((pair.delta + limit) / kBin))];
    }
    const auto half = static_cast<long>(std::lround(DanmakuAligner::kTolerance / kBin));
    std::vector<Peak> peaks;
    // Chance pairs spread over the whole range: what one window holds of them by chance.
    const double windowShare = (2.0 * static_cast<double>(half) + 1) / static_cast<double>(binCount);
    // Spread is not even (the differences of two spans of times pile up near zero): a true
    // offset must stand well above an even share.
    const double background = 8.0 * windowShare * static_cast<double>(pairs.size());
    for (int round = 0; round < kMaxPeaks; ++round) {
        std::vector<long> prefix(binCount + 1, 0);
        for (size_t i = 0; i < binCount; ++i) {
            prefix[i + 1] = prefix[i] + bins[i];
        }
        long best = -1;
        size_t bestAt = 0;
        for (size_t i = 0; i < binCount; ++i) {
            const size_t from = i >= static_cast<size_t>(half) ? i - static_cast<size_t>(half) : 0;
            const size_t until = std::min(binCount, i + static_cast<size_t>(half) + 1);
            const long sum = prefix[until] - prefix[from];
            if (sum > best) {
                best = sum;
                bestAt = i;
            }
        }
        const double needed = std::max<double>({static_cast<double>(DanmakuAligner::kMinMatches), background,
                                                peaks.empty() ? 0.0 : 0.1 * peaks.front().support});
        if (best < needed) {
            break;
        }
        const double centre = static_cast<double>(bestAt) * kBin - limit;
        std::vector<double> near;
        for (const Pair& pair : pairs) {
            if (std::abs(pair.delta - centre) <= DanmakuAligner::kTolerance) {
                near.push_back(pair.delta);
            }
        }
        peaks.push_back({DanmakuSource::clampOffset(median(near)), static_cast<int>(best)});
        // Clear a wider neighbourhood, so that the shoulder of one pile is not taken for another.
        const long clear = 3 * half;
        for (long i = static_cast<long>(bestAt) - clear; i <= static_cast<long>(bestAt) + clear; ++i) {
            if (i >= 0 && i < static_cast<long>(binCount)) {
                bins[static_cast<size_t>(i)] = 0;
            }
        }
    }
    return peaks;
}

struct Run {
    size_t peak;
    std::vector<double> times;  // of the other source's comments in it, in order
};

// Runs of consecutive comments (by their time in the other source) that agree on an offset;
// runs too short to mean a scene change fold into their neighbour.
std::vector<Run> runsOf(const std::vector<Pair>& pairs, const std::vector<Peak>& peaks) {
    std::vector<std::pair<double, size_t>> labelled;
    for (const Pair& pair : pairs) {
        for (size_t p = 0; p < peaks.size(); ++p) {
            if (std::abs(pair.delta - peaks[p].offset) <= DanmakuAligner::kTolerance) {
                labelled.emplace_back(pair.time, p);
                break;
            }
        }
    }
    std::sort(labelled.begin(), labelled.end());
    std::vector<Run> runs;
    for (const auto& [time, peak] : labelled) {
        if (runs.empty() || runs.back().peak != peak) {
            runs.push_back({peak, {}});
        }
        runs.back().times.push_back(time);
    }
    const size_t shortest = std::max<size_t>(5, labelled.size() / 50);
    bool merged = true;
    while (merged && runs.size() > 1) {
        merged = false;
        // The shortest run first, so that a stray pair never splits a long stretch.
        auto smallest = std::min_element(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
            return a.times.size() < b.times.size();
        });
        if (smallest->times.size() >= shortest) {
            break;
        }
        const auto at = static_cast<size_t>(smallest - runs.begin());
        const size_t into = at == 0 ? 1 : at - 1;
        Run& target = runs[into];
        target.times.insert(target.times.end(), smallest->times.begin(), smallest->times.end());
        std::sort(target.times.begin(), target.times.end());
        runs.erase(smallest);
        // Neighbours that now agree become one.
        for (size_t i = 1; i < runs.size();) {
            if (runs[i].peak == runs[i - 1].peak) {
                runs[i - 1].times.insert(runs[i - 1].times.end(), runs[i].times.begin(), runs[i].times.end());
                runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
        merged = true;
    }
    return runs;
}

}  // namespace

DanmakuAligner::Alignment DanmakuAligner::align(const std::vector<Comment>& reference,
                                                const std::vector<Comment>& other) {
    const Times referenceTimes = timesByText(reference);
    const Times otherTimes = timesByText(other);
    std::vector<Pair> pairs;
    for (auto it = otherTimes.cbegin(); it != otherTimes.cend(); ++it) {
        if (it.value().size() > static_cast<size_t>(kMaxRepeats)) {
            continue;
        }
        const auto found = referenceTimes.constFind(it.key());
        if (found == referenceTimes.cend() || found.value().size() > static_cast<size_t>(kMaxRepeats)) {
            continue;
        }
        for (const double time : it.value()) {
            for (const double referenceTime : found.value()) {
                const double delta = referenceTime - time;
                if (std::abs(delta) <= DanmakuSource::kOffsetLimit) {
                    pairs.push_back({time, delta});
                }
            }
        }
    }

    Alignment alignment;
    const std::vector<Peak> peaks = findPeaks(pairs);
    if (peaks.empty()) {
        return alignment;
    }
    alignment.found = true;
    if (peaks.size() == 1) {
        alignment.offset = peaks.front().offset;
        alignment.matches = peaks.front().support;
        return alignment;
    }
    const std::vector<Run> runs = runsOf(pairs, peaks);
    alignment.offset = peaks[runs.front().peak].offset;
    for (size_t i = 0; i < runs.size(); ++i) {
        alignment.matches += static_cast<int>(runs[i].times.size());
        if (i == 0) {
            continue;
        }
        // The stretch begins just after the last comment seen at the previous offset: a scene
        // the release cut leaves no comment between, and one it inserted has none from here.
        const double previousOffset = peaks[runs[i - 1].peak].offset;
        const double from = std::ceil((runs[i - 1].times.back() + previousOffset) * 10 + 1e-6) / 10;
        alignment.segments.push_back({std::max(0.0, from), peaks[runs[i].peak].offset});
    }
    return alignment;
}

QString DanmakuAligner::Alignment::description() const {
    if (!found) {
        return tr("两个来源相同的弹幕太少，无法对齐");
    }
    QString text = tr("%1，匹配 %2 条").arg(DanmakuSource::offsetText(offset)).arg(matches);
    for (const DanmakuSource::Segment& segment : segments) {
        text += tr("；%1 起 %2")
                    .arg(DanmakuSource::clockText(segment.from), DanmakuSource::offsetText(segment.offset));
    }
    return text;
}
