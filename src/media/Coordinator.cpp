#include "media/Coordinator.h"

#include <QMetaObject>

void Coordinator::post(Event event, MediaPlayer::State state) {
    // Queued on this object: if it is gone by then, the call is dropped with it.
    QMetaObject::invokeMethod(
        this, [this, event, state] { deliver(event, state); }, Qt::QueuedConnection);
}

void Coordinator::deliver(Event event, MediaPlayer::State state) {
    MediaPlayer* engine = player.data();
    if (!engine) return;
    if (event == Event::timeChanged) {
        engine->handleTimeChanged();
    } else {
        engine->handleStateEvent(state);
    }
}
