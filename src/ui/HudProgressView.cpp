/*
 * Draws progress as a white arc over a faint full ring.
 */
#include "ui/HudProgressView.h"

#include <QPainter>
#include <cmath>

HudProgressView::HudProgressView(QWidget* view, const QString& text) : HudView(view, text, Kind::progress) {
    relayout();
}

void HudProgressView::setProgress(double progress) {
    // Infinity and NaN both count as no progress; qBound() cannot order a NaN.
    if (!std::isfinite(progress)) progress = 0;
    progress_ = qBound(0.0, progress, 1.0);
    update();
}

void HudProgressView::paintIndicator(QPainter& painter, const QRectF& area) {
    const QRectF ring = area.adjusted(3, 3, -3, -3);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 60), 4));
    painter.drawEllipse(ring);
    if (progress_ <= 0) return;
    QPen pen(Qt::white, 4);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Qt counts sixteenths of a degree: 0.25 gives -1440, a clockwise quarter from twelve to three
    // o'clock.
    painter.drawArc(ring, 90 * 16, -qRound(progress_ * 360 * 16));
}
