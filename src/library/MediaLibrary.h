#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include "library/EpisodeMapping.h"
#include "library/LibraryContent.h"
#include "library/LibraryModel.h"
#include "library/ThumbnailMaker.h"
#include "storage/LibraryItemStore.h"
#include "support/Error.h"

class LibraryStore;
class PlaybackSession;
class Preferences;
enum class KeyName;
enum class PlayerStatus : int;

// The media library behind its screen: the folders the user keeps (Preferences, so
// tovalu-prefs edits them too), their scans on a worker, a watcher that rescans a folder
// whose contents changed (debounced), the files played from anywhere, and how far each
// was watched. The grouped result is handed to model() in one piece after each change.
//
// A folder that is gone or cannot be read is reported (failed) and what the library knew
// of it stays, so an unplugged disk loses nothing. Everything runs on the GUI thread; the
// disk and the database are read on workers.
class MediaLibrary final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool scanning READ isScanning NOTIFY scanningChanged)

public:
    // Lengths read with the pictures are written together after this long.
    static constexpr int kLengthBatchMs = 1000;
    // How long the watcher waits for a folder to settle before it rescans.
    static constexpr int kWatchDebounceMs = 1500;
    // Folders watched at most: a huge tree is still rescanned on start and on request.
    static constexpr int kMaxWatchedFolders = 4000;

    MediaLibrary(Preferences& preferences, LibraryStore& library, QObject* parent = nullptr);
    ~MediaLibrary() override;

    LibraryModel* model() { return &model_; }
    // The episodes' pictures; paused while a video plays.
    ThumbnailMaker* thumbnails() { return &thumbnails_; }
    QStringList folders() const;
    bool isScanning() const { return scanning_; }
    // Whether content was read at least once (the screen waits for it before it says "empty").
    bool isLoaded() const { return loaded_; }
    QStringList watchedFolders() const { return watcher_.directories(); }

    // Notes the files the session plays and how far they are watched.
    void attach(PlaybackSession* session);
    // The files to play for an episode of the model: it and the rest of its series.
    QList<QUrl> playListFor(const QModelIndex& episode) const { return model_.playListFrom(episode); }

public slots:
    // Adds a folder and scans it; a folder already there (or inside one) is only rescanned.
    // False with failed() for a folder that cannot be read.
    bool addFolder(const QString& path);
    void removeFolder(const QString& path);
    // Scans every folder again (on start, and when the user asks).
    void rescan();
    // Reads the library again without scanning.
    void reload();
    void setWatched(const QList<QUrl>& urls, bool watched);
    // Leaves the files out of the library (the files stay on disk) or brings them back.
    void setHidden(const QList<QUrl>& urls, bool hidden);
    // Plays the episode with the rest of its series through the attached session.
    void play(const QModelIndex& episode);
    // Keeps the episodes the user confirmed for the files as the user's own match choices
    // (by each file's hash, taken now for a file not hashed yet); rows without an episode keep
    // what they had. mappingApplied tells how many were kept; a file that cannot be read is
    // reported (failed) and left as it was.
    void applyMapping(const QList<EpisodeMapping::Row>& rows, const QString& animeTitle,
                      const QString& animeType);

signals:
    void scanningChanged(bool scanning);
    // The model holds new content.
    void contentChanged();
    // A scan ended: how many videos the library lists now.
    void scanFinished(int episodeCount);
    void failed(const Error& error);
    // An episode was asked to play (the screen turns to the player).
    void playStarted(const QUrl& url);
    // applyMapping kept this many of the files' choices (the model holds them by now).
    void mappingApplied(int stored);

private:
    struct ScanOutcome;
    // Whether every share folder's login was looked for this run; else looks (asking the user
    // where the keyring has none) and scans once that is done.
    bool sharesUnlocked();
    void unlockNext(QList<QUrl> pending);
    void replacePlayList(const QList<QUrl>& urls);
    void startWork(bool scan);
    void finishWork(ScanOutcome outcome);
    void watch(const QStringList& folders);
    void preferenceChanged(KeyName key);
    void saveProgress();
    void stateChanged(PlayerStatus state);
    void saveLengths();

    Preferences& preferences_;
    LibraryStore& library_;
    LibraryItemStore items_;
    LibraryModel model_;
    ThumbnailMaker thumbnails_;
    QFileSystemWatcher watcher_;
    QTimer watchDebounce_;
    QTimer lengthBatch_;
    QList<std::pair<QUrl, double>> lengths_;
    QPointer<PlaybackSession> session_;
    // The share folders whose login was looked for this run.
    QSet<QString> unlocked_;
    bool scanning_ = false;
    bool working_ = false;
    bool loaded_ = false;
    // Asked while a scan or a read ran: done once it has finished.
    bool scanPending_ = false;
    bool reloadPending_ = false;
    // The item playing, as last reported.
    QUrl playing_;
    double progress_ = -1;
    double length_ = 0;
    // Choices kept by applyMapping, to be told once a read that sees them ends.
    int appliedWaiting_ = 0;
    int appliedReading_ = 0;
};
