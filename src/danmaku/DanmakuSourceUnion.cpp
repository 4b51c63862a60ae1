#include "danmaku/DanmakuSourceUnion.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "danmaku/TextFolding.h"

namespace {

// Points into the source's own comment list, which the caller's sources keep alive during
// combine(), so sorting moves no comment texts.
struct Placed {
    double time;
    size_t source;
    const Comment* comment;
};

// Whether a sorted list of times holds one within the window of `time`, either way.
bool anyWithin(const std::vector<double>& times, double time) {
    const auto it = std::lower_bound(times.begin(), times.end(), time - DanmakuSourceUnion::kCrossWindow);
    return it != times.end() && *it <= time + DanmakuSourceUnion::kCrossWindow;
}

}  // namespace

DanmakuSourceUnion::Combined DanmakuSourceUnion::combine(const std::vector<DanmakuSource>& sources) {
    Combined result;
    result.shown.assign(sources.size(), 0);
    const auto shows = [](const DanmakuSource& source) {
        return source.enabled && !source.error && source.comments;
    };
    const auto enabledSources = std::count_if(sources.begin(), sources.end(), shows);

    // Sources are taken in list order, so that a comment another source repeats is kept from
    // the earliest in the list (the reference first) wherever its copies stand in time. By
    // folded text, the times of the comments kept from the sources already taken, sorted.
    // Node-based, so that a list stays where it is while others are added.
    std::unordered_map<QString, std::vector<double>> kept;
    std::vector<Placed> placed;
    qsizetype taken = 0;
    for (size_t s = 0; s < sources.size(); ++s) {
        const DanmakuSource& source = sources[s];
        if (!shows(source)) {
            continue;
        }
        ++taken;
        // Only with two sources or more can one repeat another; one source costs no folding,
        // and the last one's texts need not be kept for those after it.
        const bool compare = taken > 1;
        const bool keep = taken < enabledSources;
        std::vector<std::pair<std::vector<double>*, double>> keptHere;
        placed.reserve(placed.size() + source.comments->size());
        for (const Comment& comment : *source.comments) {
            const std::optional<double> time = source.videoTime(comment.time);
            if (!time) {
                continue;
            }
            if (compare || keep) {
                const QString key = TextFolding::foldTrimmed(comment.message);
                if (compare) {
                    const auto it = kept.find(key);
                    if (it != kept.end() && anyWithin(it->second, *time)) {
                        ++result.duplicates;
                        continue;
                    }
                }
                if (keep) {
                    // Added after the whole source: its own repeats are never its duplicates.
                    keptHere.emplace_back(&kept[key], *time);
                }
            }
            placed.push_back({*time, s, &comment});
            ++result.shown[s];
        }
        std::vector<std::vector<double>*> touched;
        for (const auto& [times, time] : keptHere) {
            if (times->empty() || times->back() > time) {
                touched.push_back(times);
            }
            times->push_back(time);
        }
        for (std::vector<double>* times : touched) {
            std::sort(times->begin(), times->end());
        }
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.time < b.time || (a.time == b.time && a.source < b.source);
    });

    result.comments.reserve(placed.size());
    for (const Placed& entry : placed) {
        Comment comment = *entry.comment;
        comment.time = entry.time;
        result.comments.push_back(std::move(comment));
    }
    return result;
}

std::vector<DanmakuFilter::Count> DanmakuSourceUnion::count(const std::vector<DanmakuSource>& sources,
                                                            const DanmakuFilter* filter) {
    std::vector<DanmakuFilter::Count> counts;
    counts.reserve(sources.size());
    // Disabled sources are counted too, unlike in combine().
    for (const DanmakuSource& source : sources) {
        DanmakuFilter::Count count;
        count.loaded = source.count();
        if (filter && !filter->isEmpty() && source.comments) {
            for (const Comment& comment : *source.comments) {
                if (DanmakuFilter::isWorkAbandoned()) {
                    // Ends only this source's loop: each source still gets its entry, but
                    // `blocked` is then a partial count.
                    break;
                }
                count.blocked += filter->blocks(comment) ? 1 : 0;
            }
        }
        counts.push_back(count);
    }
    return counts;
}
