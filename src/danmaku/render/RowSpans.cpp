/*
 * Turns rectangles into merged spans per row, then zeroes those spans in an image. Both steps
 * share the row number as index, so bounds must start at y = 0 and match the image the rows are
 * later cleared in.
 */
#include "danmaku/render/RowSpans.h"

#include <algorithm>
#include <cstring>

void RowSpans::spansOf(const std::vector<QRect>& rects, const QRect& bounds, Rows& rows) {
    rows.resize(static_cast<size_t>(bounds.height()));
    for (auto& row : rows) {
        row.clear();
    }
    for (const QRect& rect : rects) {
        const QRect clipped = rect & bounds;
        // A rectangle outside the bounds gives an empty intersection, whose bottom lies above its
        // top, so no row is touched.
        for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
            // QRect::right() is the last pixel inside, so adding 1 makes the span half-open: left
            // 10, width 5 gives (10, 15).
            rows[static_cast<size_t>(y)].emplace_back(clipped.left(), clipped.right() + 1);
        }
    }
    for (auto& spans : rows) {
        if (spans.size() < 2) {
            continue;
        }
        std::sort(spans.begin(), spans.end());
        size_t kept = 0;
        for (size_t i = 1; i < spans.size(); ++i) {
            // Touching spans merge too: (0, 5), (5, 8), (10, 12) become (0, 8), (10, 12).
            if (spans[i].first <= spans[kept].second) {
                spans[kept].second = std::max(spans[kept].second, spans[i].second);
            } else {
                spans[++kept] = spans[i];
            }
        }
        spans.resize(kept + 1);
    }
}

void RowSpans::clearRows(QImage& image, const Rows& rows, int from, int to) {
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int y = from; y < to && y < static_cast<int>(rows.size()); ++y) {
        uchar* line = bits + static_cast<qsizetype>(y) * stride;
        for (const auto& [left, right] : rows[static_cast<size_t>(y)]) {
            std::memset(line + static_cast<qsizetype>(left) * 4, 0, static_cast<size_t>(right - left) * 4);
        }
    }
}
