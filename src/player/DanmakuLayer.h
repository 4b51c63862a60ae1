#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>
#include <optional>

#include "danmaku/render/DanmakuEngine.h"
#include "session/ScreenshotTaker.h"
#include "ui/BaseView.h"
#include "ui/DanmakuView.h"

class FlashAnimator;
class MediaView;
class Preferences;
enum class KeyName;

// The danmaku over the picture: the renderer engine's view, the canvas that keeps the bottom of the
// picture free for subtitles, and the renderer's view covering the canvas. Top and bottom
// items stand at the canvas's edges; the display area (the store proportion, from the top)
// bounds the scrolling lanes only, and an empty view of its extent flashes when it changes.
// It sizes them from the preferences and applies the danmaku settings to what is on screen as
// soon as the preferences say one changed.
class DanmakuLayer final : public QObject {
    Q_OBJECT

public:
    // Draws engine (owned by the playback session).
    DanmakuLayer(Preferences& preferences, DanmakuEngine* engine, QObject* parent);

    DanmakuEngine* engine() const { return engine_; }
    // Made by attach; null before.
    BaseView* canvas() const { return canvas_; }
    DanmakuView* view() const { return view_; }
    // The display area's extent within the canvas: draws nothing but its flash.
    BaseView* area() const { return area_; }

    // The danmaku as the screen shows them now over the picture, to be drawn anew over a
    // picture of any size on a worker (the video's own, for a screenshot). None while they are
    // hidden or before attach() was given a surface. The live view is left as it is.
    ScreenshotTaker::OverlayCallBack shownOverlay() const;

    // Puts the canvas and the view into the picture's container, above what is there. The
    // surface, when given, draws the danmaku with the picture (see MediaView::setOverlay).
    void attach(QWidget* container, MediaView* surface = nullptr);
    // Sizes the canvas and the view to the container by the safe-area and area preferences.
    void layout();
    // The same, with the changed area flashed so the user sees it.
    void showAreaChange();
    void showSafeAreaChange();

    // The danmaku font (the font size preference); setFontSize also applies it to what is shown.
    QFont font();
    void setFontSize(int size);
    // Opacity of the danmaku, 0 to 1. Applied by the engine as it draws, not by a graphics
    // effect that would render the whole area off screen and blend it again every frame.
    double alpha() const;
    void setAlpha(double alpha);
    // Applies a speed factor to every scrolling item shown.
    void setSpeed(double speed);

private:
    // Shows what the user changed in the settings, wherever they changed it.
    void preferenceChanged(KeyName key);

    Preferences& preferences_;
    QPointer<DanmakuEngine> engine_;
    QPointer<BaseView> canvas_;
    QPointer<DanmakuView> view_;
    QPointer<BaseView> area_;
    QPointer<QWidget> container_;
    QPointer<MediaView> surface_;
    FlashAnimator* flash_ = nullptr;
    std::optional<QFont> font_;
};
