#pragma once

#include "files/File.h"
#include "media/PlayerStatus.h"

// The player screen's side of the engine. Every call comes on the GUI thread.
class MediaPlayerDelegate {
public:
    virtual ~MediaPlayerDelegate() = default;

    // After every evaluation of libVLC's state.
    virtual void statusChanged(PlayerStatus status) = 0;
    // On every time report of libVLC; read what is needed from the engine.
    virtual void timeChanged() = 0;
    // The end of an item chose this one to play next; the engine itself starts nothing.
    virtual void playItem(const FileRef& item) = 0;
    // An item was added to or removed from the play list.
    virtual void playListChanged() = 0;
};
