#pragma once

#include <QPointer>
#include <QWidget>

#include "danmaku/render/DanmakuEngine.h"

// Shows a danmaku engine: transparent, passes every mouse event through, so it can stack over
// the video. It gives the engine its size, repaints when the engine asks and paints what the
// engine says is on screen at paint time.
//
// Over a video surface the surface paints it instead (MediaView::setOverlay), in the same
// paint as the picture; the view then only holds the place and size of the danmaku.
class DanmakuView final : public QWidget {
    Q_OBJECT

public:
    explicit DanmakuView(DanmakuEngine* engine, QWidget* parent = nullptr);

    DanmakuEngine* engine() const { return engine_; }

    // Whether the view paints and repaints itself (the default), or leaves both to a surface.
    bool paintsItself() const { return paintsItself_; }
    void setPaintsItself(bool paints);
    // Draws what the engine shows now with the painter at this view's top left corner.
    void paintOver(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<DanmakuEngine> engine_;
    bool paintsItself_ = true;
};
