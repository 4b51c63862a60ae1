#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <utility>
#include <vector>

class QPainter;

// Puts a frame's danmaku sprites onto the target, band by band of device rows, and remembers
// what it drew: an image drawn into again only has what the previous frame drew cleared, and
// a view learns which rows the last paint covered.
class DanmakuBlitter {
public:
    // One sprite to draw, in device pixels of the target.
    struct Blit {
        QRect rect;
        const QImage* image;
    };

    // The list to fill with the next frame's sprites, emptied.
    std::vector<Blit>& nextFrame();
    // Draws the frame into the image (transparent where no sprite is). Fastest on
    // Format_ARGB32_Premultiplied.
    void renderTo(QImage& target, double opacity, double viewWidth);
    // Draws the frame onto a view of deviceHeight device rows.
    void paint(QPainter& painter, qreal devicePixelRatio, int deviceHeight, double opacity, double viewWidth);
    // The rows, in points, that the last paint() drew over.
    const std::vector<std::pair<double, double>>& drawnRows() const { return drawnRows_; }

private:
    // beforeBand(top, bottom) runs first for each band.
    template <class BeforeBand>
    void blitBands(QPainter& painter, qreal devicePixelRatio, int deviceHeight, double viewWidth,
                   const BeforeBand& beforeBand) const;

    std::vector<Blit> blits_;  // this frame's sprites
    // The image rendered into last and what was drawn there, device pixels.
    qint64 key_ = 0;
    QSize size_;
    std::vector<QRect> rects_;
    std::vector<std::vector<std::pair<int, int>>> rows_;  // scratch: rects_ as row spans
    std::vector<std::pair<double, double>> drawnRows_;
};
