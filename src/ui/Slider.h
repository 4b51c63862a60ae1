#pragma once

#include <QSlider>

// A horizontal slider over a range of real numbers. Values set by the program are kept exactly;
// a user change reports the value under the thumb. While `continuous` is on, changes are
// reported as the thumb moves, otherwise once when it is released. A click on the track moves
// the thumb to the click.
class Slider : public QSlider {
    Q_OBJECT
public:
    explicit Slider(QWidget* parent = nullptr);

    double minValue() const { return minValue_; }
    void setMinValue(double value);
    double maxValue() const { return maxValue_; }
    void setMaxValue(double value);

    // The value, kept within minValue…maxValue when the range is not empty.
    double doubleValue() const { return value_; }
    void setDoubleValue(double value);

    bool isContinuous() const { return hasTracking(); }
    void setContinuous(bool continuous) { setTracking(continuous); }

    // The value a thumb position in ticks (0…ticks()) stands for, and back.
    double valueForTick(int tick) const;
    int tickForValue(double value) const;
    static constexpr int ticks() { return 10000; }

signals:
    // The user moved the thumb (by pointer or keyboard); `value` is the new doubleValue.
    void valueChangedByUser(double value);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void showValue();

    double minValue_ = 0;
    double maxValue_ = 1;
    double value_ = 0;
    bool settingValue_ = false;
};
