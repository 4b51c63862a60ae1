/*
 * Turns an item's text into a small premultiplied image that can be blitted as it is. make
 * measures the line, draws the glyphs with room around them, blends an outline or shadow beneath
 * them, and has trim cut away the clear border. The item's box stays in size_, in points, while
 * the image shrinks to its ink and offset_ records, in device pixels, where that ink lies in the
 * box.
 */
#include "danmaku/render/DanmakuSprite.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "danmaku/render/BaseDanmaku.h"

namespace {

// Characters are replaced one for one, so the length stays the same and "\r\n" becomes two spaces.
QString singleLine(const QString& text) {
    QString line = text;
    for (QChar& c : line) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')) {
            c = QLatin1Char(' ');
        }
    }
    return line;
}

// Dark text gets a light outline, everything else a dark one, so it reads on any picture.
QColor edgeColor(const QColor& text) {
    // Pure blue weighs 0.0722 and gets the light edge; pure red weighs 0.2126 and gets the dark
    // one.
    const double luminance = 0.2126 * text.redF() + 0.7152 * text.greenF() + 0.0722 * text.blueF();
    return luminance < 0.15 ? QColor(255, 255, 255, 200) : QColor(0, 0, 0, 210);
}

// The glyphs' coverage grown by a disc of the radius (in pixels), or moved by it for a
// shadow: the alpha of the edge.
std::vector<uchar> edgeAlpha(const QImage& glyphs, int radius, bool shadow) {
    const int width = glyphs.width();
    const int height = glyphs.height();
    std::vector<uchar> coverage(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(glyphs.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            coverage[static_cast<size_t>(y) * width + x] = static_cast<uchar>(qAlpha(row[x]));
        }
    }
    std::vector<QPoint> offsets;
    if (shadow) {
        // Each pixel reads its coverage from up and to the left, so the shadow falls down and to
        // the right.
        offsets.emplace_back(-radius, -radius);
    } else {
        // A round pen: every offset within the radius (and a little, so 1 gives a 3x3 square).
        for (int dy = -radius; dy <= radius; ++dy) {
            for (int dx = -radius; dx <= radius; ++dx) {
                // At radius 2 the limit is 6: offset (2, 1) with 5 is in, (2, 2) with 8 is out,
                // which rounds the corners.
                if (dx * dx + dy * dy <= radius * radius + radius) {
                    offsets.emplace_back(dx, dy);
                }
            }
        }
    }
    std::vector<uchar> edge(coverage.size(), 0);
    for (const QPoint& offset : offsets) {
        const int x0 = std::max(0, -offset.x());
        const int x1 = std::min(width, width - offset.x());
        for (int y = std::max(0, -offset.y()); y < std::min(height, height - offset.y()); ++y) {
            const uchar* from = &coverage[static_cast<size_t>(y + offset.y()) * width + offset.x()];
            uchar* to = &edge[static_cast<size_t>(y) * width];
            for (int x = x0; x < x1; ++x) {
                // The maximum, not the sum, keeps soft glyph edges soft where many shifted copies
                // overlap.
                to[x] = std::max(to[x], from[x]);
            }
        }
    }
    return edge;
}

}  // namespace

DanmakuSprite DanmakuSprite::make(const BaseDanmaku& item, qreal devicePixelRatio) {
    // A ratio of zero, below zero or NaN counts as 1, since the padding divides by it.
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1;
    const QFont& font = item.font();
    const QString line = singleLine(item.text());
    const QFontMetricsF metrics(font);
    const auto style = static_cast<BaseDanmaku::EffectStyle>(item.effectStyle());
    const bool edged = style != BaseDanmaku::EffectStyle::none;
    // About a sixteenth of the text's height, in whole device pixels.
    const qreal outline = std::clamp(QFontInfo(font).pixelSize() / 16.0, 1.0, 3.0);
    // A 48-pixel font gives an outline of 3, which is a radius of 6 at ratio 2. An edged style
    // gets at least one pixel.
    const int radius = edged ? std::max(1, static_cast<int>(std::lround(outline * dpr))) : 0;
    // The padding is in points and leaves room for the edge on every side: radius 3 at ratio 2
    // gives 2 + 1 = 3.
    const qreal pad = std::ceil(radius / dpr) + 1;

    // A full line of the font, so every item of one font has the same height, widened by
    // whatever the glyphs reach beyond their advance.
    const QRectF ink = metrics.boundingRect(line);
    // Zero or negative: a glyph that reaches left of its origin widens the box, and drawing starts
    // that much further right.
    const qreal left = std::min<qreal>(0, std::floor(ink.left()));
    const qreal right = std::max<qreal>(metrics.horizontalAdvance(line), std::ceil(ink.right()));
    const QSizeF size(std::ceil(right - left + 2 * pad), std::ceil(metrics.height() + 2 * pad));

    DanmakuSprite sprite;
    sprite.size_ = size;
    sprite.dpr_ = dpr;
    sprite.image_ = QImage(std::max(1, static_cast<int>(std::ceil(size.width() * dpr))),
                           std::max(1, static_cast<int>(std::ceil(size.height() * dpr))),
                           QImage::Format_ARGB32_Premultiplied);
    sprite.image_.fill(Qt::transparent);
    sprite.image_.setDevicePixelRatio(dpr);
    // Empty text keeps its measured size but has no pixels. Text of spaces alone goes on and loses
    // its image in trim.
    if (line.isEmpty()) {
        sprite.image_ = QImage();
        return sprite;
    }
    {
        QPainter painter(&sprite.image_);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(item.textColor());
        painter.drawText(QPointF(pad - left, pad + metrics.ascent()), line);
    }
    if (!edged) {
        sprite.trim();
        return sprite;
    }

    // Text over its edge: the edge shows only where the text does not cover it.
    const std::vector<uchar> edge =
        edgeAlpha(sprite.image_, radius, style == BaseDanmaku::EffectStyle::shadow);
    // The edge's coverage is already a separate copy, so the pixels can be overwritten in place
    // from here on.
    const QColor color = edgeColor(item.textColor());
    const int edgeOpacity = color.alpha();
    const int width = sprite.image_.width();
    for (int y = 0; y < sprite.image_.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(sprite.image_.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int a = edge[static_cast<size_t>(y) * width + x] * edgeOpacity / 255;
            if (a == 0) {
                continue;
            }
            const QRgb text = row[x];
            // The edge fills only what the text leaves open. With a = 200 and a text alpha of 128,
            // under is 200 * 127 / 255 = 99 and the pixel ends at 227; the sum cannot pass 255.
            // The edge colour is scaled by under because the pixels are premultiplied.
            const int under = a * (255 - qAlpha(text)) / 255;
            row[x] = qRgba(qRed(text) + color.red() * under / 255, qGreen(text) + color.green() * under / 255,
                           qBlue(text) + color.blue() * under / 255, qAlpha(text) + under);
        }
    }
    sprite.trim();
    return sprite;
}

// Finds the smallest rectangle that holds every pixel with some alpha. Starting with top and left
// past the image and bottom and right at -1 lets the first inked row set all four.
void DanmakuSprite::trim() {
    int top = image_.height();
    int bottom = -1;
    int left = image_.width();
    int right = -1;
    for (int y = 0; y < image_.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
        int first = 0;
        while (first < image_.width() && qAlpha(row[first]) == 0) {
            ++first;
        }
        if (first == image_.width()) {
            continue;
        }
        int last = image_.width() - 1;
        // Needs no bounds check: the row has ink at first, so the scan stops there at the latest.
        while (qAlpha(row[last]) == 0) {
            --last;
        }
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    // No row had ink, so the sprite becomes null; size_ is left as it was.
    if (bottom < 0) {
        image_ = QImage();
        offset_ = QPoint();
        return;
    }
    // Both corners are inclusive, so ink in a single pixel gives a 1x1 rectangle.
    const QRect ink(QPoint(left, top), QPoint(right, bottom));
    if (ink != image_.rect()) {
        image_ = image_.copy(ink);
        image_.setDevicePixelRatio(dpr_);
    }
    offset_ = ink.topLeft();
}
