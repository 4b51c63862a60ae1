#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <functional>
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
// Playback starts as soon as it is asked for: the length, the tracks and the picture's size
// come with libVLC's events as it opens the file (lengthChanged, tracksChanged).
//
// An item that plays to its end and is followed by nothing stays there: paused on its last
// picture, at position 1 and time = length. Play starts it again from the beginning, and a
// new position shows the picture there, paused (libVLC itself does neither once it has
// ended: the engine reloads the media).
class MediaPlayer : public QObject {
    Q_OBJECT

public:
    // libVLC's player state as the last state event gave it.
    enum class State { nothingSpecial, opening, buffering, playing, paused, stopped, ended, error, esAdded };

    // At or past this position (0…1) an item counts as ended.
    static constexpr double endFlagProgress = PlayQueue::endFlagProgress;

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

    // Transport, straight to libVLC, except at the end of an item (see above).
    bool isPlaying() const;
    void play();
    void pause();
    void stop();
    virtual float position() const;  // 0…1; negative without media
    void setPosition(float position);
    qint64 time() const;  // milliseconds, as libVLC reports it
    // The item played to its end and waits there (see above).
    bool isAtEnd() const { return atEnd_; }
    double length() const;  // seconds; 0 without media or length
    float rate() const;
    void setRate(float rate);
    int volume() const;  // 0 without an audio output
    void setVolume(int volume);
    // The frame threads the video decoder uses from the next item opened: 1…16, or 0 for the
    // player's choice (for streams up to 1080p at up to 30 frames a second one for H.264 and two
    // for other codecs, libVLC's own for the rest).
    void setDecoderThreads(int threads);

    // Writes libVLC's snapshot of the picture it shows next, at the video's own size, as a PNG
    // file at the path given, and says whether it did. libVLC copies that picture on its way
    // to the screen, so playback goes on meanwhile. The call holds a reference of its own to
    // libVLC's player: it may run on a worker, where it blocks until the picture came (libVLC
    // gives up after half a second without one), and outlive the engine. Null without a player.
    using SnapshotCallBack = std::function<bool(const QString& path)>;
    SnapshotCallBack snapshotCallBack() const;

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
    // Whether libVLC draws a subtitle track (of the media or a file) into the picture now.
    bool isShowingSubtitle() const;

    State state() const { return state_; }
    bool timeIsUpdate() const { return timeIsUpdate_; }
    static PlayerStatus statusFor(State state, bool timeIsUpdate);

signals:
    // The same moments as the delegate's calls, for anyone else who listens.
    void statusChanged(PlayerStatus status);
    void timeChanged();
    void playItemRequested(FileRef item);
    // The current item came to its end, before what follows it is asked for. libVLC's last
    // time report often stops short of the length: this is the end, whatever it said.
    void itemEnded();
    void playListChanged();
    // libVLC learnt the loaded item's length, or its tracks changed.
    void lengthChanged();
    void tracksChanged();
    // The subtitle track libVLC draws changed: chosen, switched off, or picked by libVLC.
    void subtitleChanged();
    // libVLC could not play the current item (not a media file, damaged, unreadable).
    void playbackFailed(FileRef item);

protected:
    // Where libVLC's events arrive, on the GUI thread.
    void handleStateEvent(State state);
    void handleTimeChanged();
    void handleLengthChanged();
    void handleTracksChanged();
    void handleVideoOutput();
    void handleSubtitleSelected() { emit subtitleChanged(); }

private:
    friend class Coordinator;

    void loadCurrentItem();
    // Stops libVLC and drops the events it still posts for what it stopped.
    void stopQuietly();
    // From the end of an item: plays it again from position, or shows the picture there, paused.
    void reloadAt(float position, bool paused);
    // libVLC's clock runs at the reload's position: plays on, or is asked to pause there.
    void reloadClockRuns();
    // The end of the item that nothing follows: libVLC holds its last picture.
    void settleAtEnd();
    // Tells the delegate and listeners the item the end named, if any; says whether there was one.
    bool announceNext(const FileRef& item);
    // Reports the status; says whether the end was passed and named an item to play next.
    bool evaluateStatus();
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
    // The frame sink knows the size and pixel aspect the video track names.
    bool pictureKnown_ = false;
    // The item played to its end and nothing followed.
    bool atEnd_ = false;
    // A reload from the end under way: where it starts, whether it is to stay paused there, and
    // whether libVLC's clock ran and was asked to pause. It is over once libVLC plays on (not
    // paused) or says it paused; until then the engine reports the reload's position.
    struct Reload {
        float position;
        bool paused;
        bool pauseSent = false;
    };
    std::optional<Reload> reload_;
    // The loaded item's length as libVLC last gave it (seconds; 0 unknown).
    double itemLength_ = 0;
};
