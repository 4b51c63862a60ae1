/*
 * Keeps a widget's background colour in a dynamic property and paints it for views that draw their
 * own shape. The free functions accept any widget: a BaseView only stores the colour and repaints,
 * while another widget gets it as a palette fill. paintEvent reads the colour back, prefers the
 * gradient when one is set, and fills the outline from backgroundPath(). Opacity stays out of the
 * painting code, in a graphics effect created on first use.
 */
#include "ui/BaseView.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>

namespace {
const char* const kBgColorProperty = "tovalu_bgColor";
}

std::optional<QColor> bgColor(const QWidget* view) {
    if (!view) return std::nullopt;
    const QVariant value = view->property(kBgColorProperty);
    if (!value.isValid()) return std::nullopt;
    return value.value<QColor>();
}

void setBgColor(QWidget* view, const std::optional<QColor>& color) {
    if (!view) return;
    // An invalid QVariant removes the dynamic property, which is how bgColor() later reports
    // "absent".
    view->setProperty(kBgColorProperty, color ? QVariant::fromValue(*color) : QVariant());
    // A BaseView must leave before the palette branch: an automatic fill would cover its whole
    // rectangle, the cut-off corners included.
    if (qobject_cast<BaseView*>(view)) {
        view->update();
        return;
    }
    if (color) {
        QPalette palette = view->palette();
        palette.setColor(QPalette::Window, *color);
        view->setPalette(palette);
        view->setAutoFillBackground(true);
    } else {
        view->setAutoFillBackground(false);
    }
}

BaseView::BaseView(QWidget* parent) : QWidget(parent) {}

void BaseView::setCornerRadius(qreal radius) {
    cornerRadius_ = qMax<qreal>(0, radius);
    update();
}

void BaseView::setMaskedCorners(int corners) {
    maskedCorners_ = corners & allCorners;
    update();
}

void BaseView::setVerticalGradient(const QColor& top, const QColor& bottom) {
    gradient_ = std::make_pair(top, bottom);
    update();
}

void BaseView::clearVerticalGradient() {
    gradient_.reset();
    update();
}

qreal BaseView::opacity() const {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

void BaseView::setOpacity(qreal opacity) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    if (!effect) {
        // A widget holds one graphics effect and owns it, so installing this one deletes an effect
        // of another kind.
        effect = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(effect);
    }
    effect->setOpacity(qBound<qreal>(0, opacity, 1));
}

QPainterPath BaseView::backgroundPath() const {
    const QRectF r = rect();
    QPainterPath path;
    // At most half the shorter side, so that neighbouring arcs cannot overlap: radius 30 on a 100
    // by 20 view becomes 10.
    const qreal radius = qMin(cornerRadius_, qMin(r.width(), r.height()) / 2);
    if (radius <= 0 || maskedCorners_ == 0) {
        path.addRect(r);
        return path;
    }
    auto rounded = [this, radius](int corner) { return (maskedCorners_ & corner) ? radius : 0.0; };
    const qreal tl = rounded(topLeft), tr = rounded(topRight), bl = rounded(bottomLeft),
                br = rounded(bottomRight);
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    // Angles count counter-clockwise from three o'clock, so 90 with a sweep of -90 runs clockwise
    // from the top to the right edge. A corner with radius 0 skips its arc and the two lines
    // simply meet.
    if (tr > 0) path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    if (br > 0) path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    if (bl > 0) path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    if (tl > 0) path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

void BaseView::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    const auto color = bgColor();
    if (!color && !gradient_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, cornerRadius_ > 0);
    painter.setPen(Qt::NoPen);
    if (gradient_) {
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, gradient_->first);
        gradient.setColorAt(1, gradient_->second);
        painter.setBrush(gradient);
    } else {
        painter.setBrush(*color);
    }
    painter.drawPath(backgroundPath());
}
