#pragma once

class PlayerUIView;

// Where the overlay reads time, length and position. Held weakly, like the delegate.
class PlayerUIViewDataSource {
public:
    virtual ~PlayerUIViewDataSource() = default;

    // Current playback time in seconds (0 when the engine has none).
    virtual double playerUIViewCurrentTime(PlayerUIView* view) = 0;
    // Media length in seconds (0 when unknown).
    virtual double playerUIViewTotalTime(PlayerUIView* view) = 0;
    // Playback position 0…1.
    virtual double playerUIViewProgress(PlayerUIView* view) = 0;
};
