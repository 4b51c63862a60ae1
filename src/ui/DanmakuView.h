#pragma once

#include <QPointer>
#include <QWidget>

#include "danmaku/render/DanmakuEngine.h"

// Shows a danmaku engine: transparent, passes every mouse event through, so it can stack over
// the video. It gives the engine its size, repaints when the engine asks and paints what the
// engine says is on screen at paint time.
class DanmakuView final : public QWidget {
    Q_OBJECT

public:
    explicit DanmakuView(DanmakuEngine* engine, QWidget* parent = nullptr);

    DanmakuEngine* engine() const { return engine_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<DanmakuEngine> engine_;
};
