/*
 * Merges the comments of several sources into one list on the video's clock, and separately counts
 * what a filter blocks in each source. combine() places every usable comment, sorts by time, then
 * walks the list once, comparing each text with the latest shown one from each other source. The
 * walk depends on that sort. Results per source are indexed like the input list, skipped sources
 * included.
 */
#include "danmaku/DanmakuSourceUnion.h"

#include <QHash>
#include <algorithm>

#include "danmaku/TextFolding.h"

namespace {

// Points into the source's own comment list, which the caller's sources keep alive during
// combine(), so sorting moves no comment texts.
struct Placed {
    double time;
    size_t source;
    const Comment* comment;
};

// The latest comment of one text taken from each source: enough to judge a newcomer, since
// the comments come in time order.
struct Taken {
    double time;
    size_t source;
};

}  // namespace

DanmakuSourceUnion::Combined DanmakuSourceUnion::combine(const std::vector<DanmakuSource>& sources) {
    Combined result;
    result.shown.assign(sources.size(), 0);
    std::vector<Placed> placed;
    size_t enabledSources = 0;
    for (size_t s = 0; s < sources.size(); ++s) {
        const DanmakuSource& source = sources[s];
        if (!source.enabled || source.error || !source.comments) {
            continue;
        }
        ++enabledSources;
        placed.reserve(placed.size() + source.comments->size());
        for (const Comment& comment : *source.comments) {
            // Comments that fall into a cut scene have no video time and are dropped here, counted
            // neither as shown nor as duplicates.
            if (const std::optional<double> time = source.videoTime(comment.time)) {
                placed.push_back({*time, s, &comment});
            }
        }
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.time < b.time || (a.time == b.time && a.source < b.source);
    });

    // Only with two sources or more can one repeat another; one source costs no folding.
    QHash<QString, std::vector<Taken>> recent;
    if (enabledSources > 1) {
        recent.reserve(static_cast<qsizetype>(placed.size()));
    }
    result.comments.reserve(placed.size());
    for (const Placed& entry : placed) {
        if (enabledSources > 1) {
            std::vector<Taken>& taken = recent[TextFolding::foldTrimmed(entry.comment->message)];
            // Entries arrive in time order, so the difference is never negative. If source A shows
            // a text at 10.0, the same text from B is dropped at 11.5 but shown at 12.5.
            const bool repeated = std::any_of(taken.begin(), taken.end(), [&entry](const Taken& other) {
                return other.source != entry.source && entry.time - other.time <= kCrossWindow;
            });
            if (repeated) {
                ++result.duplicates;
                // A dropped comment leaves no trace in `taken`, so only shown comments can
                // suppress later ones.
                continue;
            }
            const auto same = std::find_if(taken.begin(), taken.end(), [&entry](const Taken& other) {
                return other.source == entry.source;
            });
            if (same != taken.end()) {
                same->time = entry.time;
            } else {
                taken.push_back({entry.time, entry.source});
            }
        }
        // A copy, because the source's list is shared and const and must keep its original times.
        Comment comment = *entry.comment;
        comment.time = entry.time;
        result.comments.push_back(std::move(comment));
        ++result.shown[entry.source];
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
