/*
 * Shows a title and current value above a slider, with the limits below it. Data comes in through
 * setModel(), which fills the labels and the slider. A user change is snapped first and then
 * handed to the callback; the cell itself does not write it to the model or the labels, so the
 * callback has to update the model and assign it again.
 */
#include "ui/SliderTableViewCell.h"

#include <QGridLayout>
#include <cmath>

#include "ui/Appearance.h"

// The default formatters read the model passed to them and capture nothing, so a copied model
// formats its own values.
SliderTableViewCell::Model::Model(float maxValue, float minValue, float currentValue)
    : maxValue(maxValue), minValue(minValue), currentValue(currentValue) {
    maxValueFormattingCallBack = [](const Model& model) {
        return QString::asprintf("%.1f", double(model.maxValue));
    };
    minValueFormattingCallBack = [](const Model& model) {
        return QString::asprintf("%.1f", double(model.minValue));
    };
    currentValueFormattingCallBack = [](const Model& model) {
        return QString::asprintf("%.1f", double(model.currentValue));
    };
}

SliderTableViewCell::SliderTableViewCell(QWidget* parent)
    : TableViewCell(parent),
      titleLabel_(new TextField(this)),
      currentValueLabel_(new TextField(this)),
      minValueLabel_(new TextField(this)),
      maxValueLabel_(new TextField(this)),
      valueSlider_(new Slider(this)) {
    currentValueLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    maxValueLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (TextField* label : {minValueLabel_, maxValueLabel_}) label->setFont(Appearance::systemFont(12));

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setHorizontalSpacing(8);
    layout->setVerticalSpacing(2);
    layout->addWidget(titleLabel_, 0, 0);
    layout->addWidget(currentValueLabel_, 0, 1);
    layout->addWidget(valueSlider_, 1, 0, 1, 2);
    layout->addWidget(minValueLabel_, 2, 0);
    layout->addWidget(maxValueLabel_, 2, 1);

    connect(valueSlider_, &Slider::valueChangedByUser, this, [this] { onChangeSlider(); });
}

// The range is set before the value because each limit change refits the old value into the range;
// the current value then goes in last. Without a model the range is 0 to 0 and the thumb rests at
// the start.
void SliderTableViewCell::setModel(std::shared_ptr<Model> model) {
    model_ = std::move(model);
    if (model_) {
        const Model& m = *model_;
        minValueLabel_->setText(m.minValueFormattingCallBack ? m.minValueFormattingCallBack(m) : QString());
        maxValueLabel_->setText(m.maxValueFormattingCallBack ? m.maxValueFormattingCallBack(m) : QString());
        currentValueLabel_->setText(m.currentValueFormattingCallBack ? m.currentValueFormattingCallBack(m)
                                                                     : QString());
        valueSlider_->setMinValue(m.minValue);
        valueSlider_->setMaxValue(m.maxValue);
        updateSliderValue(m.currentValue);
    } else {
        minValueLabel_->clear();
        maxValueLabel_->clear();
        currentValueLabel_->clear();
        valueSlider_->setMinValue(0);
        valueSlider_->setMaxValue(0);
        updateSliderValue(0);
    }
}

// Multiples count from 0, not from the minimum: with step 5, 37 gives 35 and 2.5 gives 5. The
// result can leave the range, and the slider then limits it: 13 in a range of 0 to 13 snaps to 15
// and ends at 13.
double SliderTableViewCell::snappedValue(double value, unsigned step) {
    if (step == 0) return value;
    return std::round(value / step) * step;  // std::round rounds halves away from zero
}

void SliderTableViewCell::updateSliderValue(double value) {
    const double snapped = snappedValue(value, step_);
    if (valueSlider_->doubleValue() != snapped) valueSlider_->setDoubleValue(snapped);
}

// Snapping comes first so the callback reads the snapped value, and it does not trigger this
// method again because program changes are not reported. The callback is copied because it may
// cause the cell to be given a new one.
void SliderTableViewCell::onChangeSlider() {
    updateSliderValue(valueSlider_->doubleValue());
    if (onChangeSliderCallBack_) {
        auto callBack = onChangeSliderCallBack_;
        callBack(this);
    }
}

// The model and the callback stay until the next row's are set.
void SliderTableViewCell::prepareForReuse() {
    step_ = 0;
    valueSlider_->setContinuous(false);
}
