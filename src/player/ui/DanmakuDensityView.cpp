/*
 * Paints a list of values as a smooth curve and turns clicks into a progress value. drawCurve()
 * renders into the cached image drawn_, and paintEvent() only copies that image unless new values,
 * a resize or another pixel ratio made it stale. Without values the view paints nothing and lets
 * mouse events pass on.
 */
#include "player/ui/DanmakuDensityView.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

DanmakuDensityView::DanmakuDensityView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

void DanmakuDensityView::setValues(std::vector<double> values) {
    values_ = std::move(values);
    // A null image no longer matches the view's size, so the next paint draws the curve again.
    drawn_ = QImage();
    update();
}

// At a width of 400, x = 100 gives 0.25 and x = -5 gives 0; the width test avoids dividing by
// zero.
double DanmakuDensityView::progressAt(const QPointF& position) const {
    if (width() <= 0) return 0;
    return std::clamp(position.x() / width(), 0.0, 1.0);
}

void DanmakuDensityView::paintEvent(QPaintEvent* /*event*/) {
    if (values_.empty() || width() <= 0 || height() <= 0) return;
    const qreal dpr = devicePixelRatioF();
    const QSize device(int(std::lround(width() * dpr)), int(std::lround(height() * dpr)));
    if (drawn_.size() != device || drawn_.devicePixelRatio() != dpr) {
        drawn_ = QImage(device, QImage::Format_ARGB32_Premultiplied);
        // If the image could not be allocated this paint is skipped, and the next one tries again.
        if (drawn_.isNull()) return;
        // With the ratio set, drawCurve() works in the view's own coordinates; the fill is needed
        // because a new QImage holds undefined pixels.
        drawn_.setDevicePixelRatio(dpr);
        drawn_.fill(Qt::transparent);
        drawCurve(drawn_);
    }
    QPainter(this).drawImage(QPointF(0, 0), drawn_);
}

void DanmakuDensityView::drawCurve(QImage& into) const {
    QPainter painter(&into);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();
    // A little room at the top, so that the highest point is not cut by the edge.
    const double top = 3;
    // paintEvent() has ruled out an empty list, on which at(0) below relies.
    const auto n = values_.size();
    // Each value stands at the middle of the stretch of time it counts.
    const auto at = [&](size_t i) {
        // Four values across a width of 400 stand at 50, 150, 250 and 350.
        const double x = (double(i) + 0.5) / double(n) * w;
        const double v = std::clamp(values_[i], 0.0, 1.0);
        return QPointF(x, h - v * (h - top));
    };
    QPainterPath line;
    line.moveTo(0, at(0).y());
    QPointF previous(0, at(0).y());
    // Through the midpoints, each point the control of a quadratic piece: smooth, and never
    // overshooting below the baseline.
    for (size_t i = 0; i < n; ++i) {
        const QPointF point = at(i);
        // The last point has no neighbour, so the right edge at the same height stands in: from
        // 350 the curve ends at 375, and the line after the loop covers the rest.
        const QPointF next = i + 1 < n ? at(i + 1) : QPointF(w, point.y());
        const QPointF middle = (point + next) / 2;
        line.quadTo(point, middle);
        previous = middle;
    }
    line.lineTo(w, previous.y());
    // The fill uses a closed copy, so the pen strokes the curve alone and not the sides or
    // baseline.
    QPainterPath area = line;
    area.lineTo(w, h);
    area.lineTo(0, h);
    area.closeSubpath();

    QLinearGradient fill(0, top, 0, h);
    fill.setColorAt(0, QColor(255, 255, 255, 110));
    fill.setColorAt(1, QColor(255, 255, 255, 25));
    painter.fillPath(area, fill);
    painter.setPen(QPen(QColor(255, 255, 255, 170), 1.2));
    painter.drawPath(line);
}

void DanmakuDensityView::mousePressEvent(QMouseEvent* event) {
    // Accepting the press is what brings the release here; an ignored press goes on to the parent
    // widget.
    event->setAccepted(event->button() == Qt::LeftButton && !values_.empty());
}

void DanmakuDensityView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || values_.empty()) {
        event->ignore();
        return;
    }
    event->accept();
    // Letting go outside the view gives up the click.
    if (rect().contains(event->position().toPoint())) emit clicked(progressAt(event->position()));
}
