#pragma once

class Button;
class PlayerUIView;

// What the overlay reports to the player controller. The overlay holds its delegate weakly: when
// the delegate is a QObject the overlay stops calling it once it is destroyed; otherwise it must
// outlive the overlay.
class PlayerUIViewDelegate {
public:
    virtual ~PlayerUIViewDelegate() = default;

    // The play button was pressed. The overlay leaves its isPlay as it is: the receiver sets it
    // once the player reports its new status.
    virtual void playerUIViewDidTouchPlayButton(PlayerUIView* view) = 0;
    virtual void playerUIViewDidTouchNextButton(PlayerUIView* view) = 0;
    // The media settings button was pressed: close the presented panels, then present the media
    // settings panel as a popover anchored to `button`.
    virtual void playerUIViewDidTouchMediaButton(PlayerUIView* view, Button* button) = 0;
    // The danmaku settings or play list button was pressed. The overlay has just asked the
    // delegate to dismissPresentedPanels; the delegate now creates a new danmaku settings panel
    // (or play list panel) with itself as that panel's delegate and presents it as a transient
    // popover anchored to `button` (zero-size anchor at the button's origin, opening upwards).
    virtual void playerUIViewDidTouchDanmakuButton(PlayerUIView* view, Button* button) = 0;
    virtual void playerUIViewDidTouchPlayerList(PlayerUIView* view, Button* button) = 0;
    virtual void playerUIViewDidTouchOpenButton(PlayerUIView* view) = 0;
    // The slider was released at `progress` (at least 0, possibly above 1: the receiver clamps).
    virtual void playerUIViewDidChangeProgress(PlayerUIView* view, double progress) = 0;
    // Double click on the picture: toggle full screen.
    virtual void playerUIViewDidDoubleClick(PlayerUIView* view) = 0;
    // Close every panel the delegate presents.
    virtual void dismissPresentedPanels() = 0;
};
