#pragma once

#include <QWidget>

class QToolButton;

// A pair of up/down arrows that steps a value by `increment` within minValue…maxValue.
class Stepper : public QWidget {
    Q_OBJECT
public:
    explicit Stepper(QWidget* parent = nullptr);

    double minValue() const { return minValue_; }
    void setMinValue(double value);
    double maxValue() const { return maxValue_; }
    void setMaxValue(double value);
    double increment() const { return increment_; }
    void setIncrement(double increment) { increment_ = increment; }
    // When on, stepping past one end continues from the other.
    bool valueWraps() const { return valueWraps_; }
    void setValueWraps(bool wraps) { valueWraps_ = wraps; }

    double value() const { return value_; }
    void setValue(double value);

    // One step up (+1) or down (-1), as a press of the arrows does; reported as a user change.
    void stepBy(int steps);

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

    QSize sizeHint() const override { return {22, 30}; }

signals:
    void valueChangedByUser(double value);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    double bounded(double value) const;

    QToolButton* up_;
    QToolButton* down_;
    double minValue_ = 0;
    double maxValue_ = 100;
    double increment_ = 1;
    double value_ = 0;
    bool valueWraps_ = false;
};
