/*
 * Shows a turning ring of twelve spokes: a timer moves the angle on by 30 degrees every 80 ms, so
 * a full turn takes about 960 ms.
 */
#include "ui/HudLoadingView.h"

#include <QPainter>
#include <QTimer>

HudLoadingView::HudLoadingView(QWidget* view, const QString& text)
    : HudView(view, text, Kind::loading), spin_(new QTimer(this)) {
    spin_->setInterval(80);
    connect(spin_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 30) % 360;
        update();
    });
    spin_->start();
    // While HudView's constructor runs, the virtual indicatorSize() does not reach this class yet.
    relayout();
}

void HudLoadingView::paintIndicator(QPainter& painter, const QRectF& area) {
    painter.save();
    painter.translate(area.center());
    painter.rotate(angle_);
    const qreal outer = area.width() / 2;
    for (int i = 0; i < 12; ++i) {
        // Alpha climbs from 40 to 255 clockwise, so the brightest spoke leads the turn.
        QPen pen(QColor(255, 255, 255, 40 + i * 215 / 11), 3.5);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawLine(QPointF(0, -outer * 0.45), QPointF(0, -outer * 0.95));
        painter.rotate(30);
    }
    painter.restore();
}
