#include "danmaku/render/DanmakuBlitter.h"

#include <QPainter>
#include <algorithm>

#include "danmaku/render/RowSpans.h"

namespace {

// Device rows drawn together: a band of a 1920-pixel-wide target (1 MB) stays in cache
// while it is cleared and every item over it is blended, instead of going to memory once
// per item.
constexpr int kBandRows = 128;

}  // namespace

std::vector<DanmakuBlitter::Blit>& DanmakuBlitter::nextFrame() {
    blits_.clear();
    return blits_;
}

void DanmakuBlitter::renderTo(QImage& target, double opacity, double viewWidth) {
    // Nobody touched the image since the last frame: only what that frame drew needs
    // clearing, not the whole picture.
    const bool zeroIsTransparent =
        target.format() == QImage::Format_ARGB32_Premultiplied || target.format() == QImage::Format_ARGB32;
    const bool incremental = zeroIsTransparent && target.cacheKey() == key_ && target.size() == size_;
    if (incremental) {
        RowSpans::spansOf(rects_, target.rect(), rows_);
    } else {
        target.fill(Qt::transparent);
    }
    QPainter painter(&target);
    painter.setOpacity(opacity);
    blitBands(painter, target.devicePixelRatio(), target.height(), viewWidth, [&](int top, int bottom) {
        if (incremental) {
            RowSpans::clearRows(target, rows_, top, bottom);
        }
    });
    painter.end();
    rects_.clear();
    for (const Blit& blit : blits_) {
        rects_.push_back(blit.rect);
    }
    key_ = target.cacheKey();
    size_ = target.size();
}

void DanmakuBlitter::paint(QPainter& painter, qreal devicePixelRatio, int deviceHeight, double opacity,
                           double viewWidth) {
    painter.setOpacity(opacity);
    blitBands(painter, devicePixelRatio, deviceHeight, viewWidth, [](int, int) {});
    drawnRows_.clear();
    for (const Blit& blit : blits_) {
        drawnRows_.emplace_back(blit.rect.top() / devicePixelRatio,
                                (blit.rect.bottom() + 1) / devicePixelRatio);
    }
}

template <class BeforeBand>
void DanmakuBlitter::blitBands(QPainter& painter, qreal devicePixelRatio, int deviceHeight, double viewWidth,
                               const BeforeBand& beforeBand) const {
    const qreal dpr = devicePixelRatio;
    for (int top = 0; top < deviceHeight; top += kBandRows) {
        const int bottom = std::min(deviceHeight, top + kBandRows);
        beforeBand(top, bottom);
        // Items within the band first, then those across its edges, clipped to it (and
        // drawn again in the next band). Rows never change, so neither does this order.
        bool straddlers = false;
        for (const Blit& blit : blits_) {
            if (blit.rect.top() >= top && blit.rect.bottom() < bottom) {
                painter.drawImage(QPointF(blit.rect.topLeft()) / dpr, *blit.image);
            } else if (blit.rect.top() < bottom && blit.rect.bottom() >= top) {
                straddlers = true;
            }
        }
        if (!straddlers) {
            continue;
        }
        painter.setClipRect(QRectF(0, top / dpr, viewWidth + 1, (bottom - top) / dpr));
        for (const Blit& blit : blits_) {
            const bool inside = blit.rect.top() >= top && blit.rect.bottom() < bottom;
            if (!inside && blit.rect.top() < bottom && blit.rect.bottom() >= top) {
                painter.drawImage(QPointF(blit.rect.topLeft()) / dpr, *blit.image);
            }
        }
        painter.setClipping(false);
    }
}
