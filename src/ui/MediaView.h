#pragma once

#include <QImage>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "media/VideoPicture.h"

class DanmakuView;
class QPainter;
class VideoFrameSink;

// The surface the video plays on: the newest decoded frame, scaled to fit with its
// aspect kept and black bars around it. A picture made at the size it is shown is converted
// to RGB straight into the window's image, and only in the parts being painted. Children stacked over it (controls) draw with their
// own transparency. The danmaku are drawn by the surface itself, over the picture in the same
// paint, so that neither is painted twice. It repaints when a new frame arrives or the danmaku
// move, not on a timer of its own; while the danmaku move, a new frame waits for their next
// repaint (at most one frame interval) so both take one paint.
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
    // Where the picture lies in the widget now, in points; the whole widget before a frame.
    QRect pictureRect() const;
    // Where the picture lies in the widget for the given picture aspect (width / height).
    static QRect fitRect(const QRect& bounds, double aspect);

    // The danmaku to draw over the picture, where the view lies (it may sit anywhere over the
    // surface and be hidden with its parents). The view stops painting itself. Null: none.
    void setOverlay(DanmakuView* overlay);

signals:
    // A new frame was painted.
    void framePainted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onFrameReady();
    void onCleared();
    void onOverlayChanged();
    bool overlayShown() const;
    void paintOverlay(QPainter& painter, const QRect& dirty);
    // Writes the picture into the image the painter paints on, in the parts of `device` (the
    // picture's place in device pixels) this paint covers: `write` gets each part, in the
    // place's own pixels, and where it goes. False when the painter paints on something else:
    // the picture is then drawn from an image of its own.
    using PartWriter = std::function<void(QRect area, uchar* to, qsizetype pitch)>;
    bool paintDirectly(QPainter& painter, const QRect& device, const PartWriter& write);
    const QImage& pictureImage();
    QRect overlayRect() const;

    std::shared_ptr<VideoFrameSink> sink_;
    QPointer<DanmakuView> overlay_;
    QMetaObject::Connection overlayConnection_;
    VideoPicture picture_;
    QImage frame_;  // picture_ as an image: for pictures shown larger, and paints that cannot take it directly
    quint64 frameFrom_ = 0;
    QImage scaled_;  // frame_ at the size it is shown, when that differs
    qint64 scaledFrom_ = 0;
    bool newFrame_ = false;
    quint64 framesPainted_ = 0;
};
