#pragma once

// What the media settings panel asks of the player screen. The values the panel changes are
// stored, and whoever uses one hears of it from the preferences; track choices go to the
// engine directly.
class MediaSettingViewControllerDelegate {
public:
    virtual ~MediaSettingViewControllerDelegate() = default;

    virtual void mediaSettingDidSelectLoadSubtitle() = 0;
};
