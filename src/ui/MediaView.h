#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

class VideoFrameSink;

// The surface the video plays on: the newest decoded frame, scaled to fit with its
// aspect kept and black bars around it. Children stacked over it (danmaku, controls)
// draw with their own transparency. It repaints when a new frame arrives, not on a timer.
class MediaView final : public QWidget {
    Q_OBJECT

public:
    explicit MediaView(std::shared_ptr<VideoFrameSink> sink, QWidget* parent = nullptr);
    ~MediaView() override;

    // A copy of the newest frame at the picture's own size; null before the first frame.
    QImage grabFrame() const;
    // Frames decoded for this surface so far, and frames it has painted.
    quint64 framesReceived() const;
    quint64 framesPainted() const { return framesPainted_; }
    // Where the picture lies in the widget for the given picture aspect (width / height).
    static QRect fitRect(const QRect& bounds, double aspect);

signals:
    // A new frame was painted.
    void framePainted();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onFrameReady();
    void onCleared();

    std::shared_ptr<VideoFrameSink> sink_;
    QImage frame_;
    bool newFrame_ = false;
    quint64 framesPainted_ = 0;
};
