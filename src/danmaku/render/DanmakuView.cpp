/*
 * Hands each paint event to the engine, with the pixel ratio read at that moment; once the engine
 * is gone, the view paints nothing.
 */
#include "danmaku/render/DanmakuView.h"

#include <QPainter>

#include "danmaku/render/DanmakuEngine.h"

DanmakuView::DanmakuView(DanmakuEngine* engine, QWidget* parent) : QWidget(parent), engine_(engine) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

void DanmakuView::paintEvent(QPaintEvent* /*event*/) {
    if (!engine_) {
        return;
    }
    QPainter painter(this);
    engine_->paintView(painter, devicePixelRatioF());
}
