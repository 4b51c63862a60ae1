#pragma once

#include "ui/HudView.h"

// A heads-up overlay with a progress ring (0…1) above its text.
class HudProgressView : public HudView {
    Q_OBJECT
public:
    HudProgressView(QWidget* view, const QString& text);

    double progress() const { return progress_; }
    // Kept within 0…1.
    void setProgress(double progress);

protected:
    QSize indicatorSize() const override { return {40, 40}; }
    void paintIndicator(QPainter& painter, const QRectF& area) override;

private:
    double progress_ = 0;
};
