#pragma once

#include <QImage>
#include <QWidget>
#include <vector>

// The danmaku density curve just above the slider: how many danmaku come when across the
// whole item, as a soft filled curve spanning the slider's width (its points, 0 to 1, evenly
// spread from the start to the end). A click asks for that moment. It knows nothing of
// playback; an empty curve draws nothing.
class DanmakuDensityView final : public QWidget {
    Q_OBJECT

public:
    explicit DanmakuDensityView(QWidget* parent = nullptr);

    const std::vector<double>& values() const { return values_; }
    void setValues(std::vector<double> values);
    bool isEmpty() const { return values_.empty(); }

    // The progress (0…1) at a position in the view's coordinates.
    double progressAt(const QPointF& position) const;

    static constexpr int kHeight = 28;

signals:
    // A click at progress 0…1.
    void clicked(double progress);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The curve drawn anew into `into`, at the view's size in device pixels.
    void drawCurve(QImage& into) const;

    std::vector<double> values_;
    // The curve as last drawn: the view sits over the video, so it is repainted with every
    // picture while the controls show, and filling an antialiased path each time cost a sixth
    // of a playing player's CPU.
    QImage drawn_;
};
