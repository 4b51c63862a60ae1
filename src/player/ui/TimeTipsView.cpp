#include "player/ui/TimeTipsView.h"

#include <QHBoxLayout>
#include <QVariantAnimation>

#include "ui/Appearance.h"
#include "ui/TextField.h"

TimeTipsView::TimeTipsView(QWidget* parent) : BaseView(parent), timeLabel_(new TextField(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setBgColor(QColor::fromRgbF(0, 0, 0, 0.6f));
    setCornerRadius(6);
    timeLabel_->setAlignment(Qt::AlignCenter);
    // The tip is always dark, so its label takes the dark variant of the text colour. The
    // time text "mm:ss/mm:ss" does not fit 80 points at 15 points, so it is a little smaller
    // and the side insets narrower.
    timeLabel_->setTextColor(Appearance::textColor(Appearance::Variant::dark));
    timeLabel_->setFont(Appearance::systemFont(13));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 5, 4, 5);
    layout->addWidget(timeLabel_);
    setOpacity(0);
}

void TimeTipsView::show(QWidget* parent) {
    if (parent && parentWidget() != parent) setParent(parent);
    dismissing_ = false;
    BaseView::show();
    raise();
    fadeTo(1);
}

void TimeTipsView::dismiss() {
    if (dismissing_) return;
    dismissing_ = true;
    fadeTo(0);
}

void TimeTipsView::fadeTo(double target) {
    if (fade_) {
        fade_->stop();
        fade_->deleteLater();
    }
    fade_ = new QVariantAnimation(this);
    fade_->setDuration(kFadeDuration);
    fade_->setStartValue(opacity());
    fade_->setEndValue(target);
    connect(fade_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setOpacity(v.toDouble()); });
    QVariantAnimation* animation = fade_;
    connect(fade_, &QVariantAnimation::finished, this, [this, animation] {
        if (animation != fade_) return;
        if (dismissing_) {
            hide();
            setParent(nullptr);
            deleteLater();
        }
    });
    fade_->start();
}
