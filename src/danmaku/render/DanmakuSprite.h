#pragma once

#include <QImage>
#include <QSizeF>

class BaseDanmaku;

// The picture of one item's text, drawn once at a device pixel ratio and then only
// blitted every frame. Premultiplied ARGB, the format the raster engine blends fastest.
class DanmakuSprite {
public:
    DanmakuSprite() = default;

    // Draws the item's text in its colour, font and effect style. Line breaks and tabs
    // become spaces: an item is one line.
    static DanmakuSprite make(const BaseDanmaku& item, qreal devicePixelRatio);

    bool isNull() const { return image_.isNull(); }
    const QImage& image() const { return image_; }
    // In points; the same for every device pixel ratio.
    QSizeF size() const { return size_; }
    qreal devicePixelRatio() const { return image_.devicePixelRatio(); }

private:
    QImage image_;
    QSizeF size_;
};
