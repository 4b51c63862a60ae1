/*
 * A single-shot timer stands between setBusy(true) and the loading view; setBusy(false) stops the
 * timer and dismisses a view already shown.
 */
#include "player/BusyIndicator.h"

#include "ui/Hud.h"

BusyIndicator::BusyIndicator(QWidget* host, QString text)
    : QObject(host), host_(host), text_(std::move(text)) {
    delay_.setSingleShot(true);
    delay_.setInterval(kDelay);
    connect(&delay_, &QTimer::timeout, this, &BusyIndicator::show);
}

void BusyIndicator::setBusy(bool busy) {
    busy_ = busy;
    if (busy) {
        // Repeated calls with true do not restart the delay, so it counts from the first.
        if (!indicator_ && !delay_.isActive()) {
            delay_.start();
        }
        return;
    }
    delay_.stop();
    if (indicator_) {
        indicator_->dismiss();
    }
}

void BusyIndicator::show() {
    if (host_ && busy_ && !indicator_) {
        indicator_ = showLoading(host_, text_);
    }
}
