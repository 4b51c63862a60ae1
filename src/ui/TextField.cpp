/*
 * Extends a label with word wrapping and tail truncation, while clip mode leaves measuring and
 * painting to QLabel. In wrap mode one routine, layoutText, breaks the lines both for
 * heightForWidth and for paintEvent, so the height reserved matches the lines drawn. The mode also
 * adjusts the size policy, which tells layouts whether height depends on width and whether the
 * text may be squeezed.
 */
#include "ui/TextField.h"

#include <QPainter>
#include <QTextLayout>
#include <cmath>

#include "ui/Appearance.h"

TextField::TextField(QWidget* parent) : QLabel(parent) {
    setFont(Appearance::systemFont(15));
    setTextColor(Appearance::textColor());
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

TextField::TextField(const QString& text, QWidget* parent) : TextField(parent) {
    setText(text);
}

TextField* TextField::labelWithString(const QString& text, QWidget* parent) {
    return new TextField(text, parent);
}

QColor TextField::textColor() const {
    return palette().color(QPalette::WindowText);
}

void TextField::setTextColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

void TextField::setLineBreakMode(LineBreakMode mode) {
    lineBreakMode_ = mode;
    setWordWrap(false);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(mode == LineBreakMode::wordWrap);
    // Ignored lets a layout make the label narrower than its text, which is what brings the
    // ellipsis into play.
    if (mode == LineBreakMode::truncateTail) policy.setHorizontalPolicy(QSizePolicy::Ignored);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

namespace {

// Lays `text` out line by line at `width`; returns the total height and fills `lines`.
qreal layoutText(QTextLayout& layout, qreal width) {
    QTextOption option;
    // Breaks at word boundaries where possible, and inside a word that is wider than the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // A narrow or negative width, as when margins exceed the label, is raised to 1 so that
        // lines can still be laid out.
        line.setLineWidth(qMax<qreal>(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

}  // namespace

qreal TextField::heightOfText(const QString& text, const QFont& font, qreal width) {
    if (text.isEmpty()) return 0;
    QTextLayout layout(text, font);
    // Rounded up so the last line is not cut: a height of 40.2 gives 41.
    return std::ceil(layoutText(layout, width));
}

QSize TextField::sizeHint() const {
    if (lineBreakMode_ == LineBreakMode::clip) return QLabel::sizeHint();
    const QFontMetrics metrics(font());
    const QMargins m = contentsMargins();
    const int width = metrics.horizontalAdvance(text()) + 2 + m.left() + m.right();
    // The hint asks for the width of the unwrapped text; a layout that gives less gets the
    // matching height from heightForWidth.
    if (lineBreakMode_ == LineBreakMode::wordWrap) return {width, heightForWidth(width)};
    return {width, metrics.height() + m.top() + m.bottom()};
}

QSize TextField::minimumSizeHint() const {
    if (lineBreakMode_ == LineBreakMode::clip) return QLabel::minimumSizeHint();
    const QFontMetrics metrics(font());
    const QMargins m = contentsMargins();
    // Only the margins limit the width, so wrapped or truncated text never forces its row wider.
    return {m.left() + m.right(), metrics.height() + m.top() + m.bottom()};
}

bool TextField::hasHeightForWidth() const {
    return lineBreakMode_ == LineBreakMode::wordWrap || QLabel::hasHeightForWidth();
}

int TextField::heightForWidth(int width) const {
    if (lineBreakMode_ != LineBreakMode::wordWrap) return QLabel::heightForWidth(width);
    const QMargins m = contentsMargins();
    const qreal h = heightOfText(text(), font(), width - m.left() - m.right());
    // Empty text measures 0, so the font height is the floor and the label keeps the space of one
    // line.
    return qMax(QFontMetrics(font()).height(), int(h)) + m.top() + m.bottom();
}

void TextField::paintEvent(QPaintEvent* event) {
    if (lineBreakMode_ == LineBreakMode::clip) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.setFont(font());
    const QRect area = contentsRect();
    if (lineBreakMode_ == LineBreakMode::truncateTail) {
        // The ellipsis is worked out at paint time from the current width, so text() keeps the
        // full string.
        const QString shown = QFontMetrics(font()).elidedText(text(), Qt::ElideRight, area.width());
        painter.drawText(area, int(alignment()) | Qt::TextSingleLine, shown);
        return;
    }
    QTextLayout layout(text(), font());
    const qreal height = layoutText(layout, area.width());
    qreal top = area.top();
    // Centring a 40 high text in a 60 high area starts it 10 below the top; text taller than the
    // area overflows equally at both ends.
    if (alignment() & Qt::AlignVCenter)
        top += (area.height() - height) / 2;
    else if (alignment() & Qt::AlignBottom)
        top += area.height() - height;
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine line = layout.lineAt(i);
        qreal left = area.left();
        if (alignment() & Qt::AlignHCenter)
            left += (area.width() - line.naturalTextWidth()) / 2;
        else if (alignment() & Qt::AlignRight)
            left += area.width() - line.naturalTextWidth();
        // Each line already holds its y from layoutText, so all lines share the same top and only
        // left varies.
        line.draw(&painter, QPointF(left, top));
    }
}
