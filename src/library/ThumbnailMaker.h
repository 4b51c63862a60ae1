#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <deque>

// The library's episode pictures: one frame per file (FrameGrabber, at a third of its length),
// made on workers, at most kMaxParallel at once, and kept as files in the cache folder under
// the file's address and stamp, so a changed file gets a new one and an unchanged one is never
// decoded twice. A file that cannot be decoded is remembered the same way (an empty marker):
// it keeps its placeholder and is not tried again until it changes.
//
// Pictures are asked for as they are drawn (thumbnail()), so only what the user sees is read;
// the latest asked goes first, and a bounded number stays in memory. While paused (a video
// plays) nothing new starts; what was asked waits. Everything runs on the GUI thread.
class ThumbnailMaker final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool paused READ isPaused WRITE setPaused NOTIFY pausedChanged)

public:
    static constexpr int kMaxParallel = 2;
    // Asked but not yet started at most: the oldest are dropped (a view asks again as it draws).
    static constexpr int kMaxQueued = 256;
    // Pictures kept in memory, in KiB.
    static constexpr int kMemoryKiB = 24 * 1024;

    enum class State { unknown, pending, ready, failed };

    // cacheFolder empty: "thumbnails" in the app's cache folder.
    explicit ThumbnailMaker(const QString& cacheFolder = {}, QObject* parent = nullptr);
    ~ThumbnailMaker() override;

    QString cacheFolder() const { return folder_; }
    // The picture of the file with this stamp when it is in memory; otherwise a null image,
    // and the picture is made or read (thumbnailReady) unless it failed before.
    QImage thumbnail(const QUrl& url, const QString& stamp);
    State state(const QUrl& url, const QString& stamp) const;
    // Grabs started so far (decodes, not cache reads).
    int decodeCount() const { return decodes_; }
    int runningCount() const { return running_; }

    bool isPaused() const { return paused_; }
    void setPaused(bool paused);

    // The cache file for a file's picture ("<key>.jpg"; "<key>.failed" marks a failed one).
    static QString cacheKey(const QUrl& url, const QString& stamp);

signals:
    void pausedChanged(bool paused);
    // The file's picture is ready, or it failed (thumbnail() stays null then).
    void thumbnailReady(const QUrl& url);
    // Decoding the picture told the file's length (once per file and stamp: a picture read
    // from the cache tells nothing).
    void lengthFound(const QUrl& url, double seconds);

private:
    struct Job {
        QUrl url;
        QString key;
    };
    struct Outcome;
    void startMore();
    void finished(const Outcome& outcome);

    QString folder_;
    QCache<QString, QImage> memory_;
    QSet<QString> failed_;
    QSet<QString> pending_;
    std::deque<Job> queue_;
    int running_ = 0;
    int decodes_ = 0;
    bool paused_ = false;
};
