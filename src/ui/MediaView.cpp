#include "ui/MediaView.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "media/VideoFrameSink.h"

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

void MediaView::onFrameReady() {
    newFrame_ = true;
    update();
}

void MediaView::onCleared() {
    frame_ = QImage();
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
        return;
    }
    double aspect = sink_->displayAspect();
    if (aspect <= 0) aspect = double(frame_.width()) / double(frame_.height());
    const QRect target = fitRect(rect(), aspect);
    // Black bars: the parts of the widget the picture leaves free.
    const QRegion bars = QRegion(event->rect()).subtracted(QRegion(target));
    for (const QRect& bar : bars) painter.fillRect(bar, Qt::black);
    if (target.size() != frame_.size()) painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, frame_);
}
