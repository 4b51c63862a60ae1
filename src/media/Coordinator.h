#pragma once

#include <QObject>
#include <QPointer>

#include "media/MediaPlayer.h"

// Receives libVLC's player events on libVLC's threads and hands each to its engine on the
// GUI thread. It only posts: calling libVLC from inside one of its callbacks deadlocks.
class Coordinator final : public QObject {
public:
    enum class Event { state, timeChanged };

    explicit Coordinator(MediaPlayer* player) : player(player) {}

    // Any thread.
    void post(Event event, MediaPlayer::State state = MediaPlayer::State::nothingSpecial);

    // Read on the GUI thread only.
    QPointer<MediaPlayer> player;

private:
    void deliver(Event event, MediaPlayer::State state);
};
