#include "library/EpisodeMapping.h"

#include <QHash>
#include <algorithm>
#include <climits>

#include "library/EpisodeName.h"

namespace {

struct Numbered {
    // By number; the service's order for the episodes whose titles carry none.
    QHash<int, EpisodeMapping::Episode> byNumber;
    QList<EpisodeMapping::Episode> inOrder;
    int lowest = INT_MAX;
};

void add(Numbered& into, const EpisodeMapping::Episode& episode, std::optional<int> number) {
    into.inOrder.append(episode);
    if (number && !into.byNumber.contains(*number)) {
        into.byNumber.insert(*number, episode);
        into.lowest = std::min(into.lowest, *number);
    }
}

// The episode of a number: by the titles' numbers when they carry any, else by position.
std::optional<EpisodeMapping::Episode> find(const Numbered& episodes, int number) {
    if (!episodes.byNumber.isEmpty()) {
        const auto found = episodes.byNumber.constFind(number);
        return found == episodes.byNumber.constEnd() ? std::nullopt : std::optional(*found);
    }
    return number >= 1 && number <= episodes.inOrder.size() ? std::optional(episodes.inOrder[number - 1])
                                                            : std::nullopt;
}

}  // namespace

QList<EpisodeMapping::Row> EpisodeMapping::map(const QList<FileEntry>& files,
                                               const QList<Episode>& episodes) {
    Numbered regular;
    Numbered specials;
    for (const Episode& episode : episodes) {
        const EpisodeName name = EpisodeName::fromEpisodeTitle(episode.title);
        add(name.special ? specials : regular, episode, name.episode);
    }
    // A later cour numbered from 1 again: when not one regular file lines up with an episode
    // as numbered, they are counted from the anime's first numbered episode instead.
    int shift = 0;
    int lowestFile = INT_MAX;
    bool anyLinesUp = false;
    for (const FileEntry& file : files) {
        if (!file.special && file.number) {
            lowestFile = std::min(lowestFile, *file.number);
            anyLinesUp = anyLinesUp || find(regular, *file.number).has_value();
        }
    }
    if (!anyLinesUp && lowestFile != INT_MAX && !regular.byNumber.isEmpty()) {
        shift = regular.lowest - lowestFile;
    }
    QList<Row> rows;
    rows.reserve(files.size());
    for (const FileEntry& file : files) {
        Row row{file.url, std::nullopt};
        if (file.special) {
            if (file.number) {
                row.episode = find(specials, *file.number);
            } else if (specials.inOrder.size() == 1) {
                row.episode = specials.inOrder.first();
            }
        } else if (file.number) {
            row.episode = find(regular, *file.number + shift);
        }
        rows.append(row);
    }
    return rows;
}
