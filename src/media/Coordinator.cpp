/*
 * Translates libVLC player callbacks into handler calls on the engine. An event is mapped to a
 * kind, plus a player state where it has one, stamped with the current generation and queued;
 * deliver() later checks the stamp and picks the handler. Stopping the old media must come before
 * beginMedia(), or its last events would carry the new number and pass that check.
 */
#include "media/Coordinator.h"

#include <vlc/vlc.h>

#include <QMetaObject>

#include "media/VlcEventAttachment.h"

namespace {

using State = MediaPlayer::State;
using Event = Coordinator::Event;

// libVLC threads: only hand the event on, stamped with the media now loaded.
void onPlayerEvent(const libvlc_event_t* event, void* data) {
    auto* coordinator = static_cast<Coordinator*>(data);
    // The generation is read while the callback runs, not at delivery, so the stamp names the
    // media loaded when the event was raised.
    auto post = [&](Event kind, State state = State::nothingSpecial) {
        coordinator->post(coordinator->generation(), kind, state);
    };
    switch (event->type) {
        case libvlc_MediaPlayerTimeChanged:
            return post(Event::timeChanged);
        case libvlc_MediaPlayerOpening:
            return post(Event::state, State::opening);
        case libvlc_MediaPlayerBuffering:
            return post(Event::state, State::buffering);
        case libvlc_MediaPlayerPlaying:
            return post(Event::state, State::playing);
        case libvlc_MediaPlayerPaused:
            return post(Event::state, State::paused);
        case libvlc_MediaPlayerStopped:
            return post(Event::state, State::stopped);
        case libvlc_MediaPlayerEndReached:
            return post(Event::state, State::ended);
        case libvlc_MediaPlayerEncounteredError:
            return post(Event::state, State::error);
        // Travels as a state, unlike the deletion below: the engine stores it and counts it as
        // playing.
        case libvlc_MediaPlayerESAdded:
            return post(Event::state, State::esAdded);
        case libvlc_MediaPlayerESDeleted:
            return post(Event::tracksChanged);
        case libvlc_MediaPlayerESSelected:
            // Audio and video selections raise this event type too; they are ignored.
            if (event->u.media_player_es_changed.i_type == libvlc_track_text) {
                return post(Event::subtitleSelected);
            }
            return;
        case libvlc_MediaPlayerLengthChanged:
            return post(Event::lengthChanged);
        case libvlc_MediaPlayerVout:
            return post(Event::videoOutput);
        default:
            return;
    }
}

}  // namespace

Coordinator::Coordinator(MediaPlayer* player) : player(player) {}

// The callbacks hold a raw pointer to this object, so they are detached while its members still
// exist.
Coordinator::~Coordinator() {
    detachAll();
}

void Coordinator::attachPlayer(libvlc_media_player_t* mediaPlayer) {
    libvlc_event_manager_t* manager = libvlc_media_player_event_manager(mediaPlayer);
    // Keep this list in step with the switch in onPlayerEvent: a type missing from either one
    // never reaches the engine.
    for (libvlc_event_type_t type :
         {libvlc_MediaPlayerOpening, libvlc_MediaPlayerBuffering, libvlc_MediaPlayerPlaying,
          libvlc_MediaPlayerPaused, libvlc_MediaPlayerStopped, libvlc_MediaPlayerEndReached,
          libvlc_MediaPlayerEncounteredError, libvlc_MediaPlayerESAdded, libvlc_MediaPlayerESDeleted,
          libvlc_MediaPlayerESSelected, libvlc_MediaPlayerTimeChanged, libvlc_MediaPlayerLengthChanged,
          libvlc_MediaPlayerVout}) {
        playerEvents_.push_back(std::make_unique<VlcEventAttachment>(manager, type, onPlayerEvent, this));
    }
}

quint64 Coordinator::beginMedia() {
    return ++generation_;
}

void Coordinator::detachAll() {
    // Harmless when repeated, as when the engine detaches and the destructor follows: the list is
    // then empty.
    playerEvents_.clear();
}

void Coordinator::post(quint64 generation, Event event, State state) {
    // Queued on this object: if it is gone by then, the call is dropped with it.
    QMetaObject::invokeMethod(
        this, [this, generation, event, state] { deliver(generation, event, state); }, Qt::QueuedConnection);
}

void Coordinator::deliver(quint64 generation, Event event, State state) {
    MediaPlayer* engine = player.data();
    // Checked again for each queued call: an event stamped 4 is dropped once beginMedia() has made
    // the generation 5, even if an earlier handler caused that.
    if (!engine || generation != generation_.load()) return;
    switch (event) {
        case Event::timeChanged:
            engine->handleTimeChanged();
            return;
        case Event::state:
            engine->handleStateEvent(state);
            return;
        case Event::lengthChanged:
            engine->handleLengthChanged();
            return;
        case Event::tracksChanged:
            engine->handleTracksChanged();
            return;
        case Event::videoOutput:
            engine->handleVideoOutput();
            return;
        case Event::subtitleSelected:
            engine->handleSubtitleSelected();
            return;
    }
}
