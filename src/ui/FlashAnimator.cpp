/*
 * Fades a view's background from translucent green to fully transparent within half a second, then
 * clears it. flashes_ remembers the running animation of each view, so that a new flash can stop
 * the old one first.
 */
#include "ui/FlashAnimator.h"

#include <QColor>
#include <QEasingCurve>
#include <QVariantAnimation>
#include <QWidget>
#include <cmath>

#include "ui/BaseView.h"

void FlashAnimator::flash(QWidget* view) {
    if (!view) {
        return;
    }
    if (QPointer<QVariantAnimation> running = flashes_.value(view)) {
        // An animation stopped early does not emit finished, so the cleanup below will not run for
        // it and it is deleted here.
        running->stop();
        running->deleteLater();
    }
    auto* animation = new QVariantAnimation(this);
    // 0.3 * 255 is 76.5, which rounds to an alpha of 77.
    animation->setStartValue(QColor(20, 180, 9, static_cast<int>(std::lround(0.3 * 255))));
    animation->setEndValue(QColor(20, 180, 9, 0));
    animation->setDuration(500);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    QPointer<QWidget> target(view);
    connect(animation, &QVariantAnimation::valueChanged, this, [target](const QVariant& value) {
        if (target) {
            setBgColor(target, value.value<QColor>());
        }
    });
    connect(animation, &QVariantAnimation::finished, this, [this, target, animation] {
        if (target) {
            setBgColor(target, std::nullopt);
            // The entry goes only if it still names this animation, so a newer flash of the same
            // view keeps its own.
            if (flashes_.value(target) == animation) {
                flashes_.remove(target);
            }
        }
        animation->deleteLater();
    });
    flashes_.insert(view, animation);
    setBgColor(view, animation->startValue().value<QColor>());
    animation->start();
}
