/*
 * Draws the items of a library view in one of three layouts: a two-line series row, an episode row
 * with a picture at its left, and a tile with the picture on top. The shape given at construction
 * picks both the size reported by sizeHint and the branch taken in paint, so the two have to agree
 * on margins and line heights. Texts, length and progress are read from the model's roles at each
 * paint, while pictures come from the thumbnails_ callback. The picture is painted before the
 * progress bar, which lies over its lower edge.
 */
#include "player/library/LibraryItemDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include "library/LibraryContent.h"
#include "library/LibraryModel.h"

namespace {

// Shared by sizeHint and paint: a changed margin moves the contents and the reserved size
// together, but the fixed numbers in sizeHint don't follow it.
constexpr int kMargin = 8;
const QColor kAccent(0x3d, 0xa5, 0xff);

}  // namespace

LibraryItemDelegate::LibraryItemDelegate(Shape shape, QObject* parent)
    : QStyledItemDelegate(parent), shape_(shape) {}

// Rounds to whole seconds first, so the parts carry properly: 3725.4 becomes 3725 and gives
// "1:02:05", while 65 gives "1:05" with no hour part.
QString LibraryItemDelegate::lengthText(double seconds) {
    // Written as a negation so that NaN, like zero and negative lengths, gives an empty string,
    // which paint takes as nothing to draw.
    if (!(seconds > 0)) {
        return {};
    }
    const qint64 total = qRound64(seconds);
    const qint64 h = total / 3600;
    const qint64 m = total / 60 % 60;
    const qint64 s = total % 60;
    return h > 0 ? QStringLiteral("%1:%2:%3")
                       .arg(h)
                       .arg(m, 2, 10, QLatin1Char('0'))
                       .arg(s, 2, 10, QLatin1Char('0'))
                 : QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

// Heights follow the font, since each layout stacks two lines of text. With a line of 16 an
// episode row needs 54 and gets the minimum of 60; with a line of 20 it gets 62.
QSize LibraryItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const int line = option.fontMetrics.height();
    switch (shape_) {
        case Shape::seriesRow:
            return {200, 2 * line + 3 * kMargin / 2};
        case Shape::episodeRow:
            return {300, std::max(60, 2 * line + 2 * kMargin + 6)};
        case Shape::tile:
            // The width of 176 less both margins leaves 160, whose 16:9 picture is 90 high; the
            // rest of the height holds the gaps and the two lines.
            return {176, 99 + 2 * line + kMargin};
    }
    return {};
}

void LibraryItemDelegate::paintThumbnail(QPainter* painter, const QRect& frame,
                                         const QModelIndex& index) const {
    // An unset callback and a null image end the same way, in the placeholder below.
    const QImage picture = thumbnails_ ? thumbnails_(index) : QImage();
    QPainterPath rounded;
    rounded.addRoundedRect(frame, 4, 4);
    painter->save();
    // The clip rounds the corners of placeholder and picture alike; the restore at the end lifts
    // it, or it would cut off what is painted next.
    painter->setClipPath(rounded);
    if (picture.isNull()) {
        painter->fillRect(frame, QColor(0x2a, 0x2d, 0x33));
        // A plain play mark: the file has no picture (yet, or at all).
        const QPointF c = QRectF(frame).center();
        const qreal r = std::min(frame.width(), frame.height()) / 6.0;
        QPainterPath mark;
        mark.moveTo(c.x() - r * 0.6, c.y() - r);
        mark.lineTo(c.x() + r, c.y());
        mark.lineTo(c.x() - r * 0.6, c.y() + r);
        mark.closeSubpath();
        painter->fillPath(mark, QColor(255, 255, 255, 90));
    } else {
        // Filled, not fitted: the middle of a picture of another shape, cut to the frame.
        QSizeF source = QSizeF(frame.size()).scaled(QSizeF(picture.size()), Qt::KeepAspectRatio);
        // The source is the largest area of the frame's shape that fits in the picture, centred.
        // For a 160x90 frame and a 640x480 picture it is 640x360, starting at y = 60.
        const QRectF cut(
            QPointF((picture.width() - source.width()) / 2, (picture.height() - source.height()) / 2),
            source);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(QRectF(frame), picture, cut);
    }
    painter->restore();
}

// Only a partly watched episode gets a bar. The share is clamped to 0..1 so the fill stays within
// the track: 0.25 of a 160 wide bar fills 40 pixels.
void LibraryItemDelegate::paintProgress(QPainter* painter, const QRect& bar, const QModelIndex& index) const {
    const auto state = LibraryEpisode::Progress(index.data(LibraryModel::ProgressStateRole).toInt());
    if (state != LibraryEpisode::Progress::partly) {
        return;
    }
    const double progress = std::clamp(index.data(LibraryModel::ProgressRole).toDouble(), 0.0, 1.0);
    painter->fillRect(bar, QColor(255, 255, 255, 50));
    painter->fillRect(QRect(bar.left(), bar.top(), int(bar.width() * progress), bar.height()), kAccent);
}

void LibraryItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    // Fills the copy with the item's own font, palette and state; the option passed in is const.
    initStyleOption(&opt, index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool selected = opt.state & QStyle::State_Selected;
    // A selection in a view without focus, in an inactive window, falls back to the faint white
    // fill.
    const bool focused = selected && (opt.state & QStyle::State_HasFocus || opt.state & QStyle::State_Active);
    if (selected) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(focused ? QColor(kAccent.red(), kAccent.green(), kAccent.blue(), 70)
                                  : QColor(255, 255, 255, 30));
        painter->drawRoundedRect(QRectF(opt.rect).adjusted(2, 1, -2, -1), 6, 6);
    }
    const QColor text = opt.palette.color(QPalette::Text);
    QColor dim = text;
    dim.setAlphaF(0.6);
    const QFontMetrics metrics(opt.font);
    QFont bold = opt.font;
    bold.setBold(true);
    const QString title = index.data(Qt::DisplayRole).toString();
    const QString detail = index.data(LibraryModel::DetailRole).toString();
    const QRect inner = opt.rect.adjusted(kMargin, kMargin / 2, -kMargin, -kMargin / 2);

    // Each layout that returns early has to restore the painter itself, to match the save above.
    if (shape_ == Shape::seriesRow) {
        painter->setFont(bold);
        painter->setPen(text);
        painter->drawText(QRect(inner.left(), inner.top(), inner.width(), metrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(bold).elidedText(title, Qt::ElideRight, inner.width()));
        painter->setFont(opt.font);
        painter->setPen(dim);
        painter->drawText(
            QRect(inner.left(), inner.top() + metrics.height(), inner.width(), metrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(detail, Qt::ElideRight, inner.width()));
        painter->restore();
        return;
    }

    const auto state = LibraryEpisode::Progress(index.data(LibraryModel::ProgressStateRole).toInt());
    const QString length = lengthText(index.data(LibraryModel::LengthRole).toDouble());
    if (shape_ == Shape::tile) {
        const QRect frame(inner.left(), inner.top(), inner.width(), inner.width() * 9 / 16);
        paintThumbnail(painter, frame, index);
        // QRect::bottom() is the last row inside the rectangle, so starting 3 above it makes the 4
        // pixel bar end flush with the picture.
        paintProgress(painter, QRect(frame.left(), frame.bottom() - 3, frame.width(), 4), index);
        const int y = frame.bottom() + 4;
        painter->setFont(bold);
        painter->setPen(text);
        // The tile puts the detail in bold above the dimmed title, the reverse of the two row
        // layouts.
        painter->drawText(QRect(inner.left(), y, inner.width(), metrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(bold).elidedText(detail, Qt::ElideRight, inner.width()));
        painter->setFont(opt.font);
        painter->setPen(dim);
        painter->drawText(QRect(inner.left(), y + metrics.height(), inner.width(), metrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(title, Qt::ElideRight, inner.width()));
        painter->restore();
        return;
    }

    const int thumbHeight = inner.height();
    // The row's height sets the picture's size: a 60 high row leaves 52 inside, hence a picture 92
    // wide.
    const QRect frame(inner.left(), inner.top(), thumbHeight * 16 / 9, thumbHeight);
    paintThumbnail(painter, frame, index);
    paintProgress(painter, QRect(frame.left(), frame.bottom() - 3, frame.width(), 4), index);
    int right = inner.right();
    if (state == LibraryEpisode::Progress::watched) {
        const QString mark = QCoreApplication::translate("LibraryItemDelegate", "已看完");
        const int width = metrics.horizontalAdvance(mark) + 12;
        const QRect badge(right - width, inner.top() + (metrics.height() - metrics.height()) / 2, width,
                          metrics.height());
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0x2e, 0x8b, 0x57));
        painter->drawRoundedRect(badge, 4, 4);
        painter->setPen(Qt::white);
        painter->drawText(badge, Qt::AlignCenter, mark);
        // Moves the right limit, so the length and the title both end left of the badge.
        right = badge.left() - 8;
    }
    if (!length.isEmpty()) {
        const int width = metrics.horizontalAdvance(length);
        painter->setPen(dim);
        painter->drawText(QRect(right - width, inner.top() + metrics.height(), width, metrics.height()),
                          Qt::AlignRight | Qt::AlignVCenter, length);
    }
    QString shownTitle = title;
    if (index.data(LibraryModel::DuplicateRole).toBool()) {
        shownTitle += QCoreApplication::translate("LibraryItemDelegate", "（另一版本）");
    }
    const int textLeft = frame.right() + 12;
    // In a 400x60 row starting at x = 0, without a badge, the text begins at 111 and has 391 - 111
    // - 8 = 272 pixels. A row too narrow for text gets 0 rather than a negative width.
    const int textWidth = std::max(0, right - textLeft - 8);
    painter->setFont(bold);
    painter->setPen(text);
    painter->drawText(QRect(textLeft, inner.top() + 2, textWidth, metrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(bold).elidedText(shownTitle, Qt::ElideRight, textWidth));
    painter->setFont(opt.font);
    painter->setPen(dim);
    // Elided in the middle, so both the start and the end of a long detail stay readable.
    painter->drawText(
        QRect(textLeft, inner.top() + 2 + metrics.height(), std::max(0, inner.right() - textLeft - 60),
              metrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        metrics.elidedText(detail, Qt::ElideMiddle, std::max(0, inner.right() - textLeft - 60)));
    painter->restore();
}
