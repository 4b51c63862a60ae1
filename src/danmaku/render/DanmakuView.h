#pragma once

#include <QPointer>
#include <QWidget>

class DanmakuEngine;

// The engine's drawing view: transparent, passes every mouse event through, so it can
// stack over the video. It paints what the engine says is on screen at paint time.
class DanmakuView final : public QWidget {
    Q_OBJECT

public:
    explicit DanmakuView(DanmakuEngine* engine, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<DanmakuEngine> engine_;
};
