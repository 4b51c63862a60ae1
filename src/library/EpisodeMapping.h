#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

// Which episode of an anime each file of a series or folder is, for re-matching them together
// after the user picked the anime: by episode number, the numbers the file names carry against
// those the service's episode titles carry. Regular files go to regular episodes, specials to
// specials (by their own number, or the only one there is). A later cour released with its
// own numbering (files 01–12 for episodes 13–24) is shifted onto the episodes when no number
// lines up as it is. Two files of one number (two releases) both get that episode. A file
// without a number, or with one the anime does not have, gets none and keeps what it had.
// Nothing is stored here: the list is shown to the user first.
class EpisodeMapping {
public:
    struct FileEntry {
        QUrl url;
        std::optional<int> number;
        bool special = false;
    };
    struct Episode {
        qint64 episodeId = 0;
        QString title;
    };
    struct Row {
        QUrl url;
        std::optional<Episode> episode;  // none: the file is left as it is
    };

    static QList<Row> map(const QList<FileEntry>& files, const QList<Episode>& episodes);
};
