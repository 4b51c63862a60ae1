#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "storage/MatchChoice.h"
#include "storage/SourceStamp.h"

struct sqlite3;

// Everything the player remembers about the files it has opened, in one SQLite database
// ("library.db" beside the key-value store): per file its address, stamp and content hash,
// the service's automatic match, the user's own choice, the watch position, and room for
// per-file danmaku settings; beside them the watch positions by episode.
//
// Lookups go through indexes; every write is one transaction, so a killed player leaves the
// row as it was or as it was written, never a broken database. A file that is not a sound
// database is moved aside ("library.db.corrupt-<timestamp>") with one line on the standard
// error and a fresh library starts; a folder that cannot be used leaves the library
// unavailable (reads absent, writes false) with one line. Safe to use from any thread.
//
// The hash cache, the watch history and the match choices are façades over it; the files the
// previous release kept are brought in by LegacyImport and HashCacheImport.
class LibraryStore {
public:
    // Where a user's choice came from.
    static inline const QString userSource = QStringLiteral("user");
    static inline const QString importedSource = QStringLiteral("imported");

    // The process-wide library in Store::defaultDirectory(), opened on first use.
    static LibraryStore& shared();
    static QString fileName();  // "library.db"
    // The row key of a file: md5 of its address in absolute, percent-encoded text form.
    static QString keyForUrl(const QUrl& url);

    explicit LibraryStore(const QString& directory);
    ~LibraryStore();
    LibraryStore(const LibraryStore&) = delete;
    LibraryStore& operator=(const LibraryStore&) = delete;

    bool available() const;
    QString path() const;
    // Closes the database and opens it again (a new profile under a long-running process).
    void reopen();

    struct HashRecord {
        QString hash;
        std::optional<SourceStamp> stamp;  // none for an entry kept without one
    };
    std::optional<HashRecord> hashRecord(const QString& urlKey);
    // Sets the file's hash and stamp. `url` may be empty when only the key is known. A file
    // whose content changed (another hash) starts without a match; the choice made for the
    // old content stays with that content.
    bool storeHash(const QString& urlKey, const QUrl& url, const QString& hash,
                   const std::optional<SourceStamp>& stamp);

    // The match the service gave for the file when it was opened.
    bool recordAutomaticMatch(const QUrl& url, const MatchChoice& match);
    std::optional<MatchChoice> automaticMatch(const QUrl& url);

    // The user's choice for a content hash as it was stored (bytes of a MatchChoice in JSON,
    // not checked here); absent when none is.
    std::optional<QByteArray> choiceBytes(const QString& hash);
    bool setChoice(const QString& hash, const QByteArray& json, std::optional<qint64> episodeId,
                   const QString& source);
    bool clearChoice(const QString& hash);

    // Watch positions by episode key (the episode id as text).
    QHash<QString, double> watchPositions();
    bool saveWatchPosition(const QString& episodeKey, double position);
    bool removeWatchPosition(const QString& episodeKey);

    struct WatchedFile {
        QUrl url;  // empty for a file known only by its hash
        QString hash;
        std::optional<MatchChoice> match;  // the user's choice, else the automatic match
        double position = 0;
        QDateTime watchedAt;
    };
    // The files with a watch position, the latest watched first.
    QList<WatchedFile> watchedFiles();

    // The danmaku sources of a file as the session keeps them (JSON bytes, not checked here).
    bool saveDanmakuSources(const QUrl& url, const QByteArray& json);
    std::optional<QByteArray> danmakuSources(const QUrl& url);
    struct KeptSources {
        QUrl url;
        QByteArray json;
    };
    // Those of the other files in the same folder as url, the latest saved first.
    QList<KeptSources> danmakuSourcesBeside(const QUrl& url);

    // Runs `body` inside one write transaction: its writes through this library join it and
    // land together when it gives true, or not at all.
    bool inTransaction(const std::function<bool()>& body);
    // Runs `body` on the open database under the library's lock (false when none is open), for
    // the tables a class of its own looks after (LibraryItemStore).
    bool withDatabase(const std::function<bool(sqlite3*)>& body);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
