#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <functional>

// What the media-player interface of the session bus shows and asks for, free of the bus and
// of widgets: the composition root feeds it the player's state and carries out its requests,
// and the bus adaptors only read it and pass calls in. Positions and lengths are in
// microseconds, the volume runs 0…1, as on the bus.
//
// After each change it announces the player properties whose values differ from the last
// announcement (Position never: listeners ask for it, and Seeked tells of jumps).
class MprisModel : public QObject {
    Q_OBJECT

public:
    enum class Status { playing, paused, stopped };

    static constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
    static constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
    // The track id while nothing is loaded.
    static constexpr const char* kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
    static constexpr double kMinimumRate = 0.5;
    static constexpr double kMaximumRate = 3.0;

    explicit MprisModel(QObject* parent = nullptr);

    // The root interface's constant answers.
    static QString identity();
    static QString desktopEntry();
    static QStringList supportedUriSchemes();
    // The video types the desktop entry claims.
    static QStringList supportedMimeTypes();

    // The player's state, from the composition root.
    void setStatus(Status status);
    // A new item began playing: it gets a track id of its own.
    void beginTrack(const QUrl& url);
    void setTitle(const QString& title);
    void setLengthUs(qint64 length);
    void setVolume(double volume);
    void setRate(double rate);
    void setCanGoNext(bool canGoNext);
    // Where the current position comes from (microseconds; none set: 0).
    void setPositionSource(std::function<qint64()> source) { positionSource_ = std::move(source); }
    // Playback jumped to the position: listeners hear Seeked.
    void noteSeeked(qint64 position);

    // The player interface's properties, as the bus shows them.
    QString playbackStatus() const;
    QVariantMap metadata() const;
    QString trackId() const { return trackId_; }
    qint64 position() const;
    qint64 lengthUs() const { return lengthUs_; }
    double volume() const { return volume_; }
    double rate() const { return rate_; }
    bool canPlay() const { return hasTrack(); }
    bool canPause() const { return hasTrack(); }
    bool canSeek() const { return hasTrack() && lengthUs_ > 0; }
    bool canGoNext() const { return canGoNext_; }
    // Every property that PropertiesChanged may carry, by its bus name.
    QVariantMap playerProperties() const;

    // Calls from the bus: what each means for the player is decided here.
    void playPause();
    void play();
    void pause();
    void stop();
    void next();
    // Relative, in microseconds: before the start lands at the start, past the end plays the next.
    void seek(qint64 offset);
    // Ignored unless trackId names the current track and position lies within it.
    void setPosition(const QString& trackId, qint64 position);
    // Local files only; false for anything else.
    bool openUri(const QString& uri);
    void requestVolume(double volume);
    void requestRate(double rate);
    void raise() { emit raiseRequested(); }
    void quit() { emit quitRequested(); }

signals:
    // Changed player properties, by bus name.
    void propertiesChanged(const QString& interface, const QVariantMap& changed);
    void seeked(qint64 position);

    // Requests to the player.
    void togglePlayRequested();
    void playRequested();
    void pauseRequested();
    void stopRequested();
    void nextRequested();
    void seekRequested(double seconds);
    // A local file URL, its bytes kept (see openUri).
    void openRequested(const QUrl& file);
    // 0…100, the player's own scale.
    void volumeRequested(int volume);
    void rateRequested(double rate);
    void raiseRequested();
    void quitRequested();

private:
    bool hasTrack() const { return trackId_ != QLatin1String(kNoTrack); }
    void publish();

    Status status_ = Status::stopped;
    QString trackId_ = QString::fromLatin1(kNoTrack);
    quint64 trackCount_ = 0;
    QUrl url_;
    QString title_;
    qint64 lengthUs_ = 0;
    double volume_ = 1.0;
    double rate_ = 1.0;
    bool canGoNext_ = false;
    std::function<qint64()> positionSource_;
    QVariantMap published_;
};
