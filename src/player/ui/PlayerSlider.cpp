/*
 * Turns pointer events into progress values and draws the fill as a child view. The event handlers
 * all pass through report, which records the position, moves the fill for a drag or a release, and
 * then lets call run the registered callback. The fill is updated before the callback, so a
 * callback reading progress already sees the new value.
 */
#include "player/ui/PlayerSlider.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPointer>
#include <cmath>

PlayerSlider::PlayerSlider(QWidget* parent) : BaseView(parent), slider_(new BaseView(this)) {
    // Without tracking, moves would arrive only while a button is held.
    setMouseTracking(true);
    setBgColor(QColor::fromRgbF(0.3f, 0.3f, 0.3f, 0.3f));
    slider_->setBgColor(trackFillColor_);
    // Events over the coloured part fall through to the slider, so positions stay in its own
    // coordinates.
    slider_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The left end of the fill is square; only its right end is rounded.
    slider_->setMaskedCorners(BaseView::topRight | BaseView::bottomRight);
    slider_->setCornerRadius(progressHeight_ / 2);
    setCursor(Qt::PointingHandCursor);
    layoutSubviews();
}

void PlayerSlider::setEventCallBack(Events event, EventCallBack callBack) {
    if (callBack)
        eventMap_[event] = std::move(callBack);
    else
        eventMap_.erase(event);
}

void PlayerSlider::setTrackFillColor(const std::optional<QColor>& color) {
    trackFillColor_ = color;
    slider_->setBgColor(color);
}

// Only the corner radius changes here; the fill's geometry follows at the next layoutSubviews.
void PlayerSlider::setProgressHeight(double height) {
    progressHeight_ = height;
    slider_->setCornerRadius(height / 2);
}

// Centres the fill vertically. A slider 200 by 10 with progress 0.25 and a fill height of 5 gets a
// width of 50 and y = 2.5, rounded to 3.
void PlayerSlider::layoutSubviews() {
    const double fillHeight = progressHeight_;
    const double y = (height() - fillHeight) / 2;
    double width = progress_ * this->width();
    // An infinite, NaN or negative progress draws as an empty fill.
    if (!std::isfinite(width) || width < 0) width = 0;
    // A fill past the end is cut at the slider's edge; keep its rounded end out of sight there.
    width = std::min(width, double(this->width()) + fillHeight);
    slider_->setGeometry(0, int(std::lround(y)), int(std::lround(width)), int(std::lround(fillHeight)));
}

double PlayerSlider::progressAt(const QPointF& position) const {
    if (width() <= 0) return 0;
    // A drag past the right end gives more than 1: x = 250 on a width of 200 is 1.25. Callbacks
    // that need a limit must apply it themselves.
    const double p = position.x() / width();
    if (std::isnan(p) || p < 0) return 0;
    return p;
}

void PlayerSlider::call(Events event, double progress) {
    auto it = eventMap_.find(event);
    if (it == eventMap_.end() || !it->second) return;
    // A copy: the callback may replace itself.
    EventCallBack callBack = it->second;
    callBack(this, EventParameters{{EventParameter::atProgress, QVariant(progress)}});
}

void PlayerSlider::report(Events event, const QPointF& position) {
    lastEventPosition_ = position;
    const double p = progressAt(position);
    // A callback may delete the slider, so members are touched after it only if the guard still
    // holds.
    QPointer<PlayerSlider> guard(this);
    switch (event) {
        case Events::mouseDragged:
            isTracking_ = true;
            progress_ = p;
            layoutSubviews();
            call(isContinue_ ? Events::mouseDragged : Events::mouseMoved, p);
            break;
        case Events::mouseUp:
            // A plain click moves the fill too, as no drag is needed before the release.
            progress_ = p;
            layoutSubviews();
            call(Events::mouseUp, p);
            // Cleared after the callback, which therefore still sees isTracking as true.
            if (guard) isTracking_ = false;
            break;
        default:
            call(event, p);
            break;
    }
}

void PlayerSlider::resizeEvent(QResizeEvent* event) {
    BaseView::resizeEvent(event);
    layoutSubviews();
}

void PlayerSlider::enterEvent(QEnterEvent* event) {
    report(Events::mouseEntered, event->position());
    event->accept();
}

void PlayerSlider::leaveEvent(QEvent* event) {
    // A leave event carries no position, so the global cursor position is mapped instead.
    report(Events::mouseExited, mapFromGlobal(QCursor::pos()));
    event->accept();
}

void PlayerSlider::mouseMoveEvent(QMouseEvent* event) {
    report(event->buttons() & Qt::LeftButton ? Events::mouseDragged : Events::mouseMoved, event->position());
    event->accept();
}

void PlayerSlider::mousePressEvent(QMouseEvent* event) {
    // An ignored press goes on to the parent, which can handle the other buttons.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    report(Events::mouseDown, event->position());
    event->accept();
}

void PlayerSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    report(Events::mouseUp, event->position());
    event->accept();
}
