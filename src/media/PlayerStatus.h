#pragma once

// What the engine tells its delegate about playback.
enum class PlayerStatus : int {
    playing = 0,
    paused = 1,
    stopped = 2,
};
