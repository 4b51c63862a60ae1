#include "ui/MediaView.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "danmaku/render/DanmakuEngine.h"
#include "media/VideoFrameSink.h"
#include "ui/DanmakuView.h"

MediaView::MediaView(std::shared_ptr<VideoFrameSink> sink, QWidget* parent)
    : QWidget(parent), sink_(std::move(sink)) {
    // The whole surface is painted every time (picture and bars): nothing behind it needs
    // to be drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    connect(sink_.get(), &VideoFrameSink::frameReady, this, &MediaView::onFrameReady);
    connect(sink_.get(), &VideoFrameSink::cleared, this, &MediaView::onCleared);
}

MediaView::~MediaView() = default;

QImage MediaView::grabFrame() const {
    return sink_->grabFrame();
}

quint64 MediaView::framesReceived() const {
    return sink_->framesDisplayed();
}

QRect MediaView::fitRect(const QRect& bounds, double aspect) {
    const QSize size = VideoFrameSink::fitSize(bounds.size(), aspect);
    return QRect(bounds.x() + (bounds.width() - size.width()) / 2,
                 bounds.y() + (bounds.height() - size.height()) / 2, size.width(), size.height());
}

QRect MediaView::pictureRect() const {
    double aspect = sink_->displayAspect();
    if (aspect <= 0 && !frame_.isNull()) aspect = double(frame_.width()) / double(frame_.height());
    if (aspect <= 0) return rect();
    // Placed as paintEvent places the frame: in device pixels, then back to points.
    const qreal dpr = devicePixelRatioF();
    const QRect device =
        fitRect(QRect(0, 0, int(std::lround(width() * dpr)), int(std::lround(height() * dpr))), aspect);
    return QRect(QPoint(int(std::floor(device.x() / dpr)), int(std::floor(device.y() / dpr))),
                 QSize(int(std::lround(device.width() / dpr)), int(std::lround(device.height() / dpr))));
}

void MediaView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Frames then come at the size they are shown, and are painted without scaling.
    const qreal dpr = devicePixelRatioF();
    sink_->setSurfaceSize(QSize(int(std::lround(width() * dpr)), int(std::lround(height() * dpr))));
}

void MediaView::setOverlay(DanmakuView* overlay) {
    disconnect(overlayConnection_);
    if (overlay_ && overlay_ != overlay) {
        overlay_->setPaintsItself(true);
    }
    overlay_ = overlay;
    if (overlay_) {
        overlay_->setPaintsItself(false);
        if (DanmakuEngine* engine = overlay_->engine()) {
            overlayConnection_ =
                connect(engine, &DanmakuEngine::repaintNeeded, this, &MediaView::onOverlayChanged);
        }
    }
    update();
}

bool MediaView::overlayShown() const {
    return overlay_ && overlay_->engine() && overlay_->isVisible();
}

QRect MediaView::overlayRect() const {
    const QWidget* top = window();
    return QRect(overlay_->mapTo(top, QPoint()) - mapTo(top, QPoint()), overlay_->size());
}

void MediaView::onFrameReady() {
    newFrame_ = true;
    if (overlayShown() && overlay_->engine()->isMoving()) {
        return;  // the danmaku's next repaint brings the frame along
    }
    update();
}

void MediaView::onOverlayChanged() {
    if (newFrame_) {
        update();
    } else if (overlayShown()) {
        // Only the rows the danmaku may change: over a tall view mostly a few lanes.
        const QRect area = overlayRect();
        update(overlay_->engine()->changingRegion().translated(area.topLeft()) & area);
    }
}

void MediaView::onCleared() {
    frame_ = QImage();
    scaled_ = QImage();
    newFrame_ = false;
    update();
}

void MediaView::paintEvent(QPaintEvent* event) {
    if (newFrame_) {
        QImage newest = sink_->takeNewestFrame();
        if (!newest.isNull()) frame_ = std::move(newest);
        newFrame_ = false;
        ++framesPainted_;
        emit framePainted();
    }

    QPainter painter(this);
    if (frame_.isNull()) {
        painter.fillRect(event->rect(), Qt::black);
        paintOverlay(painter, event->rect());
        return;
    }
    double aspect = sink_->displayAspect();
    if (aspect <= 0) aspect = double(frame_.width()) / double(frame_.height());
    // Placed in device pixels, as the sink fits the frames, so that a frame made for this
    // surface is copied as it is.
    const qreal dpr = devicePixelRatioF();
    const QRect device =
        fitRect(QRect(0, 0, int(std::lround(width() * dpr)), int(std::lround(height() * dpr))), aspect);
    const QRect target(
        QPoint(int(std::floor(device.x() / dpr)), int(std::floor(device.y() / dpr))),
        QSize(int(std::lround(device.width() / dpr)), int(std::lround(device.height() / dpr))));
    // Black bars: the parts of the widget the picture leaves free.
    const QRegion bars = QRegion(event->rect()).subtracted(QRegion(target));
    for (const QRect& bar : bars) painter.fillRect(bar, Qt::black);
    if (frame_.size() == device.size()) {
        scaled_ = QImage();
        frame_.setDevicePixelRatio(dpr);
        painter.drawImage(QPointF(device.topLeft()) / dpr, frame_);
    } else if (overlayShown() && overlay_->engine()->isMoving()) {
        // Until a frame of the new size comes (a resize, or a paused picture): the danmaku
        // repaint the picture twice a frame or more, so it is scaled once and then only copied.
        if (scaled_.size() != target.size() || scaledFrom_ != frame_.cacheKey()) {
            if (scaled_.size() != target.size()) scaled_ = QImage(target.size(), QImage::Format_RGB32);
            QPainter scaler(&scaled_);
            scaler.setRenderHint(QPainter::SmoothPixmapTransform);
            scaler.drawImage(scaled_.rect(), frame_);
            scaledFrom_ = frame_.cacheKey();
        }
        painter.drawImage(target.topLeft(), scaled_);
    } else {
        scaled_ = QImage();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, frame_);
    }
    paintOverlay(painter, event->rect());
}

void MediaView::paintOverlay(QPainter& painter, const QRect& dirty) {
    if (!overlayShown()) {
        return;
    }
    const QRect area = overlayRect();
    if (!area.intersects(dirty)) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.translate(area.topLeft());
    overlay_->paintOver(painter);
    painter.restore();
}
