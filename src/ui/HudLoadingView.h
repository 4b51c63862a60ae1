#pragma once

#include "ui/HudView.h"

class QTimer;

// A heads-up overlay with a spinning busy indicator above its (usually empty) text.
class HudLoadingView : public HudView {
    Q_OBJECT
public:
    HudLoadingView(QWidget* view, const QString& text);

    // The spinner's current angle in degrees; it turns while the overlay is shown.
    int angle() const { return angle_; }

protected:
    QSize indicatorSize() const override { return {40, 40}; }
    void paintIndicator(QPainter& painter, const QRectF& area) override;

private:
    QTimer* spin_;
    int angle_ = 0;
};
