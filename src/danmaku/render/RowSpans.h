#pragma once

#include <QImage>
#include <QRect>
#include <utility>
#include <vector>

// What the renderer drew last, as spans per device row, so that the next frame clears only
// those pixels instead of the whole picture.
namespace RowSpans {

using Rows = std::vector<std::vector<std::pair<int, int>>>;

// The union of the rectangles (device pixels), row by row, as sorted disjoint spans.
void spansOf(const std::vector<QRect>& rects, const QRect& bounds, Rows& rows);
// Makes the spans of rows [from, to) transparent. For 32-bit formats whose zero is transparent.
void clearRows(QImage& image, const Rows& rows, int from, int to);

}  // namespace RowSpans
