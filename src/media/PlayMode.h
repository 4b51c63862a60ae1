#pragma once

#include "storage/Preferences.h"

// What the engine does when an item reaches its end.
enum class PlayMode : int {
    playOnce = 0,
    autoPlayNext = 1,
    repeatCurrentItem = 2,
    repeatList = 3,
};

// The stored play-mode preference as the engine's mode.
inline PlayMode playModeFromPlayerMode(PlayerMode mode) {
    switch (mode) {
        case PlayerMode::repeatCurrentItem:
            return PlayMode::repeatCurrentItem;
        case PlayerMode::repeatAllItem:
            return PlayMode::repeatList;
        case PlayerMode::notRepeat:
            break;
    }
    return PlayMode::autoPlayNext;
}
