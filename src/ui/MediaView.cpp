#include "ui/MediaView.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>
#include <utility>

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
    const QSize picture = picture_.size();
    if (aspect <= 0 && !picture.isEmpty()) aspect = double(picture.width()) / double(picture.height());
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
    picture_ = VideoPicture();
    frame_ = QImage();
    frameFrom_ = 0;
    scaled_ = QImage();
    newFrame_ = false;
    update();
}

void MediaView::paintEvent(QPaintEvent* event) {
    if (newFrame_) {
        VideoPicture newest = sink_->takeNewestPicture();
        if (!newest.isNull()) picture_ = std::move(newest);
        newFrame_ = false;
        ++framesPainted_;
        emit framePainted();
    }

    QPainter painter(this);
    const QSize picture = picture_.size();
    if (picture.isEmpty()) {
        painter.fillRect(event->rect(), Qt::black);
        paintOverlay(painter, event->rect());
        return;
    }
    double aspect = sink_->displayAspect();
    if (aspect <= 0) aspect = double(picture.width()) / double(picture.height());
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
    const bool scaledUp = picture.width() < device.width() && picture.height() < device.height();
    if (picture == device.size() &&
        paintDirectly(painter, device, [this](QRect area, uchar* to, qsizetype pitch) {
            picture_.convertTo(area, to, pitch);
        })) {
        // What a resize or a grab needed is not kept: a picture's worth of memory each.
        scaled_ = QImage();
        frame_ = QImage();
        frameFrom_ = 0;
    } else if (scaledUp && paintDirectly(painter, device, [this, &device](QRect area, uchar* to, qsizetype pitch) {
                   VideoPicture::scaleTo(pictureImage(), device.size(), area, to, pitch);
               })) {
        // The sink hands pictures shown larger over at their own size (see VideoPicture::scaleTo).
        scaled_ = QImage();
    } else if (picture == device.size()) {
        scaled_ = QImage();
        pictureImage();
        frame_.setDevicePixelRatio(dpr);
        painter.drawImage(QPointF(device.topLeft()) / dpr, frame_);
    } else if (overlayShown() && overlay_->engine()->isMoving()) {
        // Until a frame of the new size comes (a resize, or a paused picture): the danmaku
        // repaint the picture twice a frame or more, so it is scaled once and then only copied.
        const QImage& frame = pictureImage();
        if (scaled_.size() != target.size() || scaledFrom_ != frame.cacheKey()) {
            if (scaled_.size() != target.size()) scaled_ = QImage(target.size(), QImage::Format_RGB32);
            QPainter scaler(&scaled_);
            scaler.setRenderHint(QPainter::SmoothPixmapTransform);
            scaler.drawImage(scaled_.rect(), frame);
            scaledFrom_ = frame.cacheKey();
        }
        painter.drawImage(target.topLeft(), scaled_);
    } else {
        scaled_ = QImage();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, pictureImage());
    }
    paintOverlay(painter, event->rect());
}

const QImage& MediaView::pictureImage() {
    if (frameFrom_ != picture_.serial() || frame_.isNull()) {
        picture_.toImage(frame_);
        frameFrom_ = picture_.serial();
    }
    return frame_;
}

bool MediaView::paintDirectly(QPainter& painter, const QRect& device, const PartWriter& write) {
    // Qt's raster backing stores (xcb, wayland's shared memory, offscreen) paint into a QImage
    // of the window that the widget's painter reaches through an offset and the screen's scale;
    // what it may paint there is the engine's system clip, in that image's pixels.
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster) return false;
    QPaintDevice* into = engine->paintDevice();
    if (!into || into->devType() != QInternal::Image) return false;
    auto* image = static_cast<QImage*>(into);
    if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32 &&
        image->format() != QImage::Format_ARGB32_Premultiplied) {
        return false;
    }
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxScale) return false;
    const QRegion clip = engine->systemClip();
    if (clip.isEmpty() || painter.hasClipping()) return false;
    const QPointF origin = transform.map(QPointF(0, 0));
    const QPoint offset = origin.toPoint();
    if (QPointF(offset) != origin) return false;
    const QRect inImage = device.translated(offset);
    const QRegion paint = clip & inImage & image->rect();
    if (paint.isEmpty()) return true;
    // The engine paints on this very memory; a non-const bits() could detach the image from it.
    auto* bits = const_cast<uchar*>(std::as_const(*image).constBits());
    const qsizetype pitch = image->bytesPerLine();
    for (const QRect& part : paint) {
        write(part.translated(-inImage.topLeft()), bits + qsizetype(part.y()) * pitch + part.x() * 4, pitch);
    }
    return true;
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
