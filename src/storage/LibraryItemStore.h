#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>
#include <utility>

#include "storage/MatchChoice.h"

class LibraryStore;

// The media library's rows in the library database: every file found in a library folder or
// played from elsewhere, with how far it was watched and whether the user hid it. What the
// player already keeps per file (content hash, match) is read beside it from the same file
// row. Each write is one transaction. Safe to use from any thread (the library's lock).
class LibraryItemStore {
public:
    // A watch position at or past this share of the length counts as watched.
    static constexpr double kWatchedProgress = 0.9;

    struct Found {
        QUrl url;
        qint64 size = 0;
        qint64 modifiedMSecs = 0;
    };

    struct Item {
        QUrl url;
        QString urlKey;
        QString root;  // the library folder it was found in; empty for a file played elsewhere
        qint64 size = 0;
        qint64 modifiedMSecs = 0;
        std::optional<double> progress;  // none before the first play
        double length = 0;               // seconds; 0 while unknown
        bool watched = false;
        QDateTime playedAt;  // invalid before the first play
        bool hidden = false;
        QString hash;                      // empty until the file was hashed
        std::optional<MatchChoice> match;  // the user's choice, else the service's match
    };

    explicit LibraryItemStore(LibraryStore& library);

    // What a scan of the library folder `root` found now: new files join, changed ones take
    // their new stamp, and files of that folder no longer found leave (a hidden file stays
    // hidden while it is there), except under `unreadable` folders, whose files were not seen.
    // False when the library cannot be written; nothing changes then.
    bool syncFolder(const QString& root, const QList<Found>& found, const QStringList& unreadable = {});
    // The library folder left the list: its files leave the library, except those played.
    bool forgetFolder(const QString& root);
    // A file played from anywhere joins the library (nothing changes for a known one).
    bool notePlayed(const Found& file);
    // How far the file was watched (0…1) and its length in seconds; past kWatchedProgress it
    // counts as watched.
    bool saveProgress(const QUrl& url, double progress, double lengthSeconds);
    // The lengths in seconds read from the files themselves, for items that know none yet (a
    // played file's own report stays). False when the library cannot be written.
    bool saveLengths(const QList<std::pair<QUrl, double>>& lengths);
    bool setWatched(const QList<QUrl>& urls, bool watched);
    bool setHidden(const QList<QUrl>& urls, bool hidden);
    // Every item, hidden ones included, in no particular order.
    QList<Item> items();

private:
    LibraryStore& library_;
};
