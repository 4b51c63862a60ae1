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

    // Null for an item without ink (blank text).
    bool isNull() const { return image_.isNull(); }
    // Only the part that has ink: fewer pixels to blend every frame.
    const QImage& image() const { return image_; }
    // Where image() lies, in device pixels from the item's top left corner.
    QPoint offset() const { return offset_; }
    // The item's box in points (a full line of its font); the same at every device pixel ratio.
    QSizeF size() const { return size_; }
    qreal devicePixelRatio() const { return dpr_; }

private:
    void trim();

    QImage image_;
    QPoint offset_;
    QSizeF size_;
    qreal dpr_ = 1;
};
