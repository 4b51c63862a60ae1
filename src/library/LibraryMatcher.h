#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>

class LibraryStore;
class MediaLibrary;
class NetworkManager;
class PlaybackSession;

// Matches the library's files in the background, one at a time: each is hashed (the hash
// cache's stamps spare a file already hashed) and asked of the service, and one certain answer
// is kept as the file's automatic match, as when the file is opened. It waits while a video
// plays and goes on when playback stops or pauses. A file the service does not know is not
// asked again this run, and a failing service ends the round until the next scan, so nothing
// is asked over and over.
class LibraryMatcher final : public QObject {
    Q_OBJECT

public:
    // After this many new matches the library shows them, without waiting for the round's end.
    static constexpr int kReloadEvery = 20;

    LibraryMatcher(NetworkManager& network, LibraryStore& library, MediaLibrary* media,
                   PlaybackSession* session, QObject* parent = nullptr);

    bool isRunning() const { return running_; }

signals:
    // The round has nothing left to ask (or stopped at a failing service).
    void idle();

private:
    void schedule();
    void next();
    bool mayRun() const;

    NetworkManager& network_;
    LibraryStore& library_;
    QPointer<MediaLibrary> media_;
    QPointer<PlaybackSession> session_;
    QList<QUrl> queue_;
    // Asked this run, whatever the answer.
    QSet<QUrl> asked_;
    bool running_ = false;
    bool serviceFailed_ = false;
    int matchedSinceReload_ = 0;
};
