/*
 * Stacks the danmaku widgets over the picture and keeps them and the renderer in step with the
 * preferences. attach builds the stack; until then layout returns early and shownOverlay gives
 * nothing. A preference change arrives through preferenceChanged, which either restyles what is on
 * screen or flashes a region and runs layout, where the canvas height comes first and the
 * scrolling area is cut from it.
 */
#include "player/DanmakuLayer.h"

#include <QPainter>
#include <algorithm>

#include "danmaku/DanmakuManager.h"
#include "danmaku/render/ScrollDanmaku.h"
#include "session/PlayerRules.h"
#include "storage/Preferences.h"
#include "ui/FlashAnimator.h"
#include "ui/MediaView.h"

DanmakuLayer::DanmakuLayer(Preferences& preferences, DanmakuEngine* engine, QObject* parent)
    : QObject(parent), preferences_(preferences), engine_(engine), flash_(new FlashAnimator(this)) {
    engine_->setFlag(engine_->flag() | DanmakuEngine::avoidOverlap);
    // The changed signal reports later edits only, so the stored opacity is applied here once.
    engine_->setOpacity(preferences_.danmakuAlpha.get());
    connect(&preferences_, &Preferences::changed, this, &DanmakuLayer::preferenceChanged);
}

void DanmakuLayer::preferenceChanged(KeyName key) {
    switch (key) {
        case KeyName::danmakuFontSize:
            setFontSize(static_cast<int>(preferences_.danmakuFontSize.get()));
            break;
        case KeyName::danmakuSpeed:
            setSpeed(preferences_.danmakuSpeed.get());
            break;
        case KeyName::danmakuAlpha:
            setAlpha(preferences_.danmakuAlpha.get());
            break;
        case KeyName::danmakuStoreProportion:
            showAreaChange();
            break;
        case KeyName::subtitleSafeArea:
            showSafeAreaChange();
            break;
        default:
            break;
    }
}

void DanmakuLayer::attach(QWidget* container, MediaView* surface) {
    container_ = container;
    canvas_ = new BaseView(container);
    canvas_->setAttribute(Qt::WA_TransparentForMouseEvents);
    canvas_->setHidden(!preferences_.isShowDanmaku.get());
    canvas_->raise();
    area_ = new BaseView(canvas_);
    area_->setAttribute(Qt::WA_TransparentForMouseEvents);
    area_->show();
    // Made after the area, so it stacks above it; both are children of the canvas, and hiding the
    // canvas hides them together.
    view_ = new DanmakuView(engine_, canvas_);
    view_->show();
    if (surface) {
        surface->setOverlay(view_);
    }
    surface_ = surface;
    layout();
}

ScreenshotTaker::OverlayCallBack DanmakuLayer::shownOverlay() const {
    // isHidden asks for the canvas's own hidden state, so the danmaku still count as shown when
    // only a widget around them is invisible.
    if (!engine_ || !view_ || !surface_ || !canvas_ || canvas_->isHidden()) {
        return {};
    }
    const QRect picture = surface_->pictureRect();
    if (picture.isEmpty()) {
        return {};
    }
    // The view need not be the surface's child: both placed in their window.
    const QWidget* top = surface_->window();
    const QPoint viewAt = view_->mapTo(top, QPoint()) - surface_->mapTo(top, QPoint());
    // Taken now, so that the danmaku are those of this moment.
    return [items = engine_->shownItems(), opacity = engine_->opacity(), picture, viewAt](QPainter& painter,
                                                                                          const QSize& size) {
        const double sx = double(size.width()) / picture.width();
        const double sy = double(size.height()) / picture.height();
        painter.save();
        painter.scale(sx, sy);
        // Counted in screen pixels, as the scale is already set. With the picture at (0, 60) in
        // the surface, the view at (0, 0) and a 1280x720 picture drawn at 1920x1080, a danmaku at
        // y 100 lands at (100 - 60) * 1.5 = 60.
        painter.translate(QPointF(viewAt - picture.topLeft()));
        DanmakuEngine::paintShown(painter, items, opacity, std::max(sx, sy));
        painter.restore();
    };
}

double DanmakuLayer::alpha() const {
    return engine_->opacity();
}

void DanmakuLayer::setAlpha(double alpha) {
    engine_->setOpacity(alpha);
}

void DanmakuLayer::layout() {
    if (!container_ || !canvas_ || !view_) {
        return;
    }
    const QRect container = container_->rect();
    const int canvasHeight = static_cast<int>(
        container.height() * PlayerRules::canvasHeightFactor(preferences_.subtitleSafeArea.get()));
    canvas_->setGeometry(0, 0, container.width(), canvasHeight);
    // Fixed items use the whole canvas (bottom ones at its bottom); the area bounds the
    // scrolling lanes only.
    view_->setGeometry(0, 0, container.width(), canvasHeight);
    const double areaFactor = PlayerRules::areaHeightFactor(preferences_.danmakuStoreProportion.get());
    const int areaHeight = std::clamp(static_cast<int>(canvasHeight * areaFactor), 0, canvasHeight);
    area_->setGeometry(0, 0, container.width(), areaHeight);
    if (canvasHeight > 0) {
        // Taken from the whole-pixel height so that the lanes end where the area view does: 101
        // pixels at a factor of 0.5 give 50, hence 50/101. A canvas of height 0 keeps the last
        // proportion, as there is nothing to divide by.
        engine_->setScrollAreaProportion(static_cast<double>(areaHeight) / canvasHeight);
    }
}

void DanmakuLayer::showAreaChange() {
    flash_->flash(area_);
    layout();
}

void DanmakuLayer::showSafeAreaChange() {
    flash_->flash(canvas_);
    layout();
}

QFont DanmakuLayer::font() {
    // The preference is read on first use; after that only setFontSize renews the font.
    if (!font_) {
        font_ = DanmakuManager::danmakuFont(preferences_.danmakuFontSize.get());
    }
    return *font_;
}

void DanmakuLayer::setFontSize(int size) {
    font_ = DanmakuManager::danmakuFont(size);
    for (const DanmakuHolder& holder : engine_->displayedItems()) {
        if (holder.item) {
            holder.item->setFont(*font_);
        }
    }
}

void DanmakuLayer::setSpeed(double speed) {
    for (const DanmakuHolder& holder : engine_->displayedItems()) {
        // Fixed items and empty holders fail the cast and are left alone.
        if (auto* scrolling = dynamic_cast<ScrollDanmaku*>(holder.item.get())) {
            scrolling->setSpeed(speed);
        }
    }
}
