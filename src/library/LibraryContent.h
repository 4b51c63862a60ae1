#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "storage/LibraryItemStore.h"

// One file as the library lists it.
struct LibraryEpisode {
    LibraryItemStore::Item item;
    QString title;        // the episode's title, or what the file name says
    QString seriesTitle;  // the series it belongs to (the continue-watching row shows it)
    std::optional<int> number;
    bool special = false;
    // Another file of an episode the series already lists (a second release, a re-encode).
    bool duplicate = false;

    enum class Progress { none, partly, watched };
    Progress progress() const {
        if (item.watched) {
            return Progress::watched;
        }
        return item.progress && *item.progress > 0 ? Progress::partly : Progress::none;
    }
};

// The episodes of one anime (a season, or a cour released on its own, is one of its own), or
// for files without a match, those of one folder with one parsed title.
struct LibrarySeries {
    QString key;  // stays the same across scans while the grouping does
    QString title;
    QString folder;  // for unmatched files: where they lie
    bool matched = false;
    QString type;  // the anime's kind as the service names it ("tvseries"…); empty when unknown
    QList<LibraryEpisode> episodes;  // regular episodes by number, then specials, duplicates last
};

struct LibraryContent {
    QList<LibrarySeries> series;  // matched ones by title, then the unmatched ones
    // Files left unfinished, the latest played first.
    QList<LibraryEpisode> continueWatching;
    int episodeCount = 0;
    // The files the user removed from the library (still on disk), to bring back.
    QList<QUrl> hidden;
};
