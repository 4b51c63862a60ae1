#pragma once

#include <functional>
#include <memory>

#include "ui/Slider.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"

// A row with a title, a slider and its formatted current, minimum and maximum values.
class SliderTableViewCell : public TableViewCell {
    Q_OBJECT
public:
    // What the row shows. Shared: a panel keeps it, changes `currentValue` and assigns it again.
    class Model {
    public:
        using FormattingCallBack = std::function<QString(const Model&)>;

        // Installs the default formatting ("%.1f" of each value: 10 gives 10.0).
        Model(float maxValue, float minValue, float currentValue);

        float maxValue;
        float minValue;
        float currentValue;
        FormattingCallBack maxValueFormattingCallBack;
        FormattingCallBack minValueFormattingCallBack;
        FormattingCallBack currentValueFormattingCallBack;
    };
    using CallBack = std::function<void(SliderTableViewCell*)>;

    explicit SliderTableViewCell(QWidget* parent = nullptr);

    TextField* titleLabel() const { return titleLabel_; }
    TextField* currentValueLabel() const { return currentValueLabel_; }
    TextField* minValueLabel() const { return minValueLabel_; }
    TextField* maxValueLabel() const { return maxValueLabel_; }
    Slider* valueSlider() const { return valueSlider_; }

    // Snapping step; 0 = none.
    unsigned step() const { return step_; }
    void setStep(unsigned step) { step_ = step; }

    // Called after each user change of the slider, once the thumb has snapped.
    const CallBack& onChangeSliderCallBack() const { return onChangeSliderCallBack_; }
    void setOnChangeSliderCallBack(CallBack callBack) { onChangeSliderCallBack_ = std::move(callBack); }

    // Every assignment (the same model again included) refreshes the labels and the slider.
    std::shared_ptr<Model> model() const { return model_; }
    void setModel(std::shared_ptr<Model> model);

    // Puts v on the slider, snapped to `step` (rounding half away from zero).
    void updateSliderValue(double value);
    // The value v snaps to for a step (0: v itself).
    static double snappedValue(double value, unsigned step);

    // Slider action: snap the thumb, then tell the panel.
    void onChangeSlider();

    // Resets `step` to 0 and stops continuous reporting.
    void prepareForReuse() override;

private:
    TextField* titleLabel_;
    TextField* currentValueLabel_;
    TextField* minValueLabel_;
    TextField* maxValueLabel_;
    Slider* valueSlider_;
    unsigned step_ = 0;
    CallBack onChangeSliderCallBack_;
    std::shared_ptr<Model> model_;
};
