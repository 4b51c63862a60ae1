#pragma once

// What the media settings panel asks of the player screen. Every call comes after the
// preference it concerns has been stored; track choices go to the engine directly.
class MediaSettingViewControllerDelegate {
public:
    virtual ~MediaSettingViewControllerDelegate() = default;

    virtual void mediaSettingDidChangeSubtitleSafeArea(bool on) = 0;
    // The rate for both the video and the danmaku.
    virtual void mediaSettingDidChangePlayerSpeed(double rate) = 0;
    // The stored play mode changed.
    virtual void mediaSettingDidChangePlayerMode() = 0;
    virtual void mediaSettingDidSelectLoadSubtitle() = 0;
};
