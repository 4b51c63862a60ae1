#pragma once

#include "ui/BaseView.h"

class QVariantAnimation;
class TextField;

// The small tip that shows the time under the pointer above the progress slider.
class TimeTipsView : public BaseView {
    Q_OBJECT
public:
    explicit TimeTipsView(QWidget* parent = nullptr);

    TextField* timeLabel() const { return timeLabel_; }

    // Adds the tip to `parent` (above its other children) and fades it in over 0.2 s. Showing
    // a tip that is fading out turns it back.
    void show(QWidget* parent);
    // Fades the tip out over 0.2 s, then removes and deletes it.
    void dismiss();
    bool isDismissing() const { return dismissing_; }

    static constexpr int kFadeDuration = 200;  // ms

private:
    void fadeTo(double opacity);

    TextField* timeLabel_;
    QVariantAnimation* fade_ = nullptr;
    bool dismissing_ = false;
};
