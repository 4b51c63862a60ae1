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
    if (aspect <= 0 || bounds.isEmpty()) return bounds;
    int width = bounds.width();
    int height = int(std::lround(width / aspect));
    if (height > bounds.height()) {
        height = bounds.height();
        width = int(std::lround(height * aspect));
    }
    return QRect(bounds.x() + (bounds.width() - width) / 2, bounds.y() + (bounds.height() - height) / 2,
                 width, height);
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
        update(overlayRect());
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
    const QRect target = fitRect(rect(), aspect);
    // Black bars: the parts of the widget the picture leaves free.
    const QRegion bars = QRegion(event->rect()).subtracted(QRegion(target));
    for (const QRect& bar : bars) painter.fillRect(bar, Qt::black);
    if (target.size() == frame_.size()) {
        painter.drawImage(target.topLeft(), frame_);
    } else if (overlayShown() && overlay_->engine()->isMoving()) {
        // The danmaku repaint the picture twice a frame or more: it is scaled once per frame
        // and then only copied.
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
