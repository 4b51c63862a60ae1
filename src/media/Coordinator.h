#pragma once

#include <QObject>
#include <QPointer>
#include <atomic>
#include <memory>
#include <vector>

#include "media/MediaPlayer.h"

struct libvlc_media_player_t;
class VlcEventAttachment;

// The bridge from libVLC's threads to the engine on the GUI thread. libVLC raises its events
// on threads of its own; the callbacks here only post (calling libVLC from inside one of its
// callbacks deadlocks). Every event carries the generation of the media it was raised for,
// and one that arrives after the next media was loaded is dropped: an old file's end or stop
// never acts on the file that replaced it.
class Coordinator final : public QObject {
public:
    enum class Event { state, timeChanged, lengthChanged, tracksChanged, videoOutput, subtitleSelected };

    explicit Coordinator(MediaPlayer* player);
    ~Coordinator() override;

    // GUI thread. Listens to the player's events as long as this object lives (or until
    // detachAll).
    void attachPlayer(libvlc_media_player_t* player);
    // GUI thread, once libVLC has stopped the previous media (its input thread is joined, so
    // its last events are posted by then): every player event from now on belongs to the next
    // media. Returns that media's generation.
    quint64 beginMedia();
    quint64 generation() const { return generation_.load(); }
    // GUI thread: no callback runs after this returns.
    void detachAll();

    // Any thread. Queued to the GUI thread, where it is handed to the engine if the generation
    // is still the current one.
    void post(quint64 generation, Event event, MediaPlayer::State state = MediaPlayer::State::nothingSpecial);

    // Read on the GUI thread only.
    QPointer<MediaPlayer> player;

private:
    void deliver(quint64 generation, Event event, MediaPlayer::State state);

    // Written on the GUI thread, read by the player callbacks to stamp their events.
    std::atomic<quint64> generation_{0};
    std::vector<std::unique_ptr<VlcEventAttachment>> playerEvents_;
};
