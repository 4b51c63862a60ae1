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

void DanmakuView::paintEvent(QPaintEvent* /*event*/) {
    if (!engine_) {
        return;
    }
    // A hidden view gets its resize events only when shown; the size at paint time is the truth.
    engine_->setViewSize(size());
    QPainter painter(this);
    engine_->paint(painter, devicePixelRatioF());
}

void DanmakuView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (engine_) {
        engine_->setViewSize(size());
    }
}
