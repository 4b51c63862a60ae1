#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <optional>

#include "files/File.h"
#include "media/AudioChannel.h"
#include "media/PlayMode.h"
#include "media/PlayQueue.h"
#include "media/PlayerStatus.h"
#include "media/Subtitle.h"
#include "media/SubtitleProtocol.h"

class Coordinator;
class MediaPlayerDelegate;
class VideoFrameSink;
class VlcHandles;

// One libVLC media player for the player screen: the play list, the item loaded into
// libVLC, the video surface, track selection, and three plain statuses for its delegate.
// At the end of an item it names the next one by its play mode; starting it is the
// delegate's business. Lives on the GUI thread; libVLC's events are brought there first,
// and those raised for an item loaded before the current one are dropped on the way.
// Loading an item never waits for libVLC: its metadata is read in the background, and
// playback asked for meanwhile starts once that read ends (done, failed or timed out).
class MediaPlayer : public QObject {
    Q_OBJECT

public:
    // libVLC's player state as the last state event gave it.
    enum class State { nothingSpecial, opening, buffering, playing, paused, stopped, ended, error, esAdded };

    // At or past this position (0…1) an item counts as ended.
    static constexpr double endFlagProgress = PlayQueue::endFlagProgress;
    // The longest libVLC reads a media's metadata before its playback starts anyway.
    static constexpr int kParseTimeoutMs = 3000;

    explicit MediaPlayer(QObject* parent = nullptr);
    ~MediaPlayer() override;

    // libVLC options added to ours for every engine made after the call (tests and
    // benchmarks: "--aout=dummy").
    static void setInstanceArguments(const QStringList& arguments);
    static QStringList instanceArguments();

    // Where libVLC's decoded frames arrive; a view shows them (the view owns no libVLC state,
    // so it may outlive the engine).
    std::shared_ptr<VideoFrameSink> frameSink() const;

    // Held weakly when it is a QObject (a destroyed one is never called); otherwise the
    // caller keeps it alive as long as the engine or sets another.
    void setDelegate(MediaPlayerDelegate* delegate);
    MediaPlayerDelegate* delegate() const;

    // Play list and items.
    const FileList& playList() const { return queue_.items(); }
    FileRef currentPlayItem() const { return queue_.current(); }
    // add(item), make it current, load it into libVLC and play.
    void play(const FileRef& item);
    // Appends unless an entry with the same URL is listed (then nobody is told).
    void add(const FileRef& item);
    // Each item as add(item) does, the play list's change told once.
    void add(const FileList& items);
    // Removes every entry with the item's URL; the current item stays as it is.
    void remove(const FileRef& item);
    // The entry after the current item; past the last one the first with wrap, else none.
    FileRef nextItem(bool wrap) const;
    // The end of the current item: names the next item to the delegate by the play mode.
    // Runs once per pass through the end of a loaded item.
    void itemDidEnd();

    PlayMode playMode() const { return queue_.playMode(); }
    void setPlayMode(PlayMode mode) { queue_.setPlayMode(mode); }
    void setPlayMode(PlayerMode stored) { queue_.setPlayMode(playModeFromPlayerMode(stored)); }

    // Subtitle text size for libVLC's text renderer (the picture height divided by it).
    std::optional<int> fontSize() const { return fontSize_; }

    // Transport, straight to libVLC; while the loaded item's metadata is still being read,
    // play and a new position wait for the read to end, and pause or stop call them off.
    bool isPlaying() const;
    void play();
    void pause();
    void stop();
    virtual float position() const;  // 0…1; negative without media
    void setPosition(float position);
    qint64 time() const;    // milliseconds, as libVLC reports it
    double length() const;  // seconds; 0 without media or length
    float rate() const;
    void setRate(float rate);
    int volume() const;  // 0 without an audio output
    void setVolume(int volume);

    // Tracks, as libVLC lists them (the first entry of each list switches the kind off).
    int audioTrackCount() const;
    std::optional<AudioChannel> audioChannel(int at) const;
    std::optional<AudioChannel> currentAudioChannel() const;
    void setCurrentAudioChannel(const AudioChannel& channel);
    int subtitleTrackCount() const;
    std::optional<Subtitle> subtitle(int at) const;
    // The explicitly chosen subtitle, else libVLC's current subtitle track.
    SubtitleRef currentSubtitle() const;
    SubtitleRef currentSubTitleFile() const { return currentSubTitleFile_; }
    // Stores the subtitle and, when there is one, loads it at once.
    void setCurrentSubTitleFile(const SubtitleRef& subtitle);

    // What the subtitle values do to libVLC.
    void setCurrentSubtitleTrack(int index);
    // A subtitle file added to playback and shown at once.
    bool addSubtitleSlave(const QUrl& url);

    State state() const { return state_; }
    bool timeIsUpdate() const { return timeIsUpdate_; }
    static PlayerStatus statusFor(State state, bool timeIsUpdate);

signals:
    // The same moments as the delegate's calls, for anyone else who listens.
    void statusChanged(PlayerStatus status);
    void timeChanged();
    void playItemRequested(FileRef item);
    void playListChanged();
    // libVLC could not play the current item (not a media file, damaged, unreadable).
    void playbackFailed(FileRef item);

protected:
    // Where libVLC's events arrive, on the GUI thread.
    void handleStateEvent(State state);
    void handleTimeChanged();
    // The loaded item's metadata read ended (or took too long): start what waited for it.
    void handleParsed();

private:
    friend class Coordinator;

    void loadCurrentItem();
    // Tells the delegate and listeners the item the end named, if any.
    void announceNext(const FileRef& item);
    void evaluateStatus();
    void onStallTimeout();
    MediaPlayerDelegate* liveDelegate() const;
    void notifyPlayListChanged();

    // Released last: the coordinator detaches from its handles first.
    std::unique_ptr<VlcHandles> vlc_;
    PlayQueue queue_;
    std::unique_ptr<Coordinator> coordinator_;
    SubtitleRef currentSubTitleFile_;
    std::optional<int> fontSize_;
    MediaPlayerDelegate* delegate_ = nullptr;
    QPointer<QObject> delegateObject_;
    bool delegateIsObject_ = false;
    QTimer playerTimer_;
    bool timeIsUpdate_ = false;
    State state_ = State::nothingSpecial;
    // The loaded item gave a track or a time: it is a media file, whatever happens next.
    bool itemGaveStream_ = false;
    // The loaded item's metadata is being read; what the transport asked for meanwhile.
    bool parsing_ = false;
    bool playWhenParsed_ = false;
    std::optional<float> positionWhenParsed_;
    // Ends a read whose end libVLC never reports.
    QTimer parseTimer_;
};
