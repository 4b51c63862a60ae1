/*
 * Links a danmaku engine to a widget: the view reports its size to the engine, and the engine's
 * repaint signal schedules an update of the view. Both the view's own paintEvent and an outside
 * surface draw through paintOver().
 */
#include "ui/DanmakuView.h"

#include <QPainter>

#include "danmaku/render/DanmakuEngine.h"

DanmakuView::DanmakuView(DanmakuEngine* engine, QWidget* parent) : QWidget(parent), engine_(engine) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    if (engine_) {
        connect(engine_, &DanmakuEngine::repaintNeeded, this, qOverload<>(&QWidget::update));
        engine_->setViewSize(size());
    }
}

void DanmakuView::setPaintsItself(bool paints) {
    // The constructor has already connected the signal; connecting again without this check would
    // run update() twice per signal.
    if (paints == paintsItself_) {
        return;
    }
    paintsItself_ = paints;
    if (!engine_) {
        return;
    }
    if (paints) {
        connect(engine_, &DanmakuEngine::repaintNeeded, this, qOverload<>(&QWidget::update));
    } else {
        disconnect(engine_, &DanmakuEngine::repaintNeeded, this, nullptr);
    }
    update();
}

void DanmakuView::paintOver(QPainter& painter) {
    if (!engine_) {
        return;
    }
    // A hidden view gets its resize events only when shown; the size at paint time is the truth.
    engine_->setViewSize(size());
    // The pixel ratio comes from the painter's device, which need not be this view when a surface
    // does the painting.
    engine_->paint(painter, painter.device()->devicePixelRatioF());
}

void DanmakuView::paintEvent(QPaintEvent* /*event*/) {
    if (!paintsItself_) {
        return;
    }
    QPainter painter(this);
    paintOver(painter);
}

void DanmakuView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (engine_) {
        engine_->setViewSize(size());
    }
}
