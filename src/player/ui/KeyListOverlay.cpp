/*
 * Paints groups of key bindings as columns of text on a dark sheet that covers the whole widget.
 * setGroups stores the groups and asks for a repaint, and each paint measures them afresh against
 * the current size, so no layout is kept between paints. The widget starts hidden, and a mouse
 * press hides it again.
 */
#include "player/ui/KeyListOverlay.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {
constexpr int kMargin = 24;
constexpr int kColumnGap = 28;
constexpr int kKeyGap = 12;
}  // namespace

KeyListOverlay::KeyListOverlay(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    // Hidden explicitly, a child stays out of sight when its parent is shown.
    hide();
}

void KeyListOverlay::setGroups(const QList<Group>& groups) {
    groups_ = groups;
    update();
}

void KeyListOverlay::mousePressEvent(QMouseEvent* event) {
    // Accepted, so that the click that closes the list does not travel on to the parent widget.
    event->accept();
    hide();
}

void KeyListOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 200));
    // The size is height / 42 held between 11 and 20 pixels: 630 gives 15, 1080 gives 25 and is
    // cut to 20.
    QFont font = this->font();
    // Readable from the sofa, yet all of it fits on a small window.
    font.setPixelSize(std::clamp(height() / 42, 11, 20));
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics metrics(font);
    const int line = metrics.height() + 4;

    // Groups flow into columns, top to bottom, a new column when the next one does not fit.
    int keyWidth = 0;
    int textWidth = 0;
    // The widest entries of all groups set one width for every column.
    for (const Group& group : groups_) {
        for (const Row& row : group.rows) {
            keyWidth = std::max(keyWidth, metrics.horizontalAdvance(row.keys));
            textWidth = std::max(textWidth, metrics.horizontalAdvance(row.text));
        }
    }
    const int columnWidth = keyWidth + kKeyGap + textWidth;
    int x = kMargin;
    int y = kMargin;
    for (const Group& group : groups_) {
        // The title takes one line more than the rows: five rows need six lines.
        const int needed = line * (static_cast<int>(group.rows.size()) + 1);
        // The first test keeps a group too tall for an empty column from leaving that column
        // blank.
        if (y > kMargin && y + needed > height() - kMargin) {
            x += columnWidth + kColumnGap;
            y = kMargin;
        }
        painter.setFont(bold);
        painter.setPen(QColor(0xff, 0xd0, 0x60));
        painter.drawText(QRect(x, y, columnWidth, line), Qt::AlignLeft | Qt::AlignVCenter, group.title);
        y += line;
        painter.setFont(font);
        for (const Row& row : group.rows) {
            painter.setPen(QColor(0xa0, 0xd8, 0xff));
            painter.drawText(QRect(x, y, keyWidth, line), Qt::AlignRight | Qt::AlignVCenter, row.keys);
            painter.setPen(Qt::white);
            painter.drawText(QRect(x + keyWidth + kKeyGap, y, textWidth, line),
                             Qt::AlignLeft | Qt::AlignVCenter, row.text);
            y += line;
        }
        y += line / 2;
    }
}
