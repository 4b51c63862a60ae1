#pragma once

#include "ui/BaseView.h"

class Button;
class MissingDanmakuIndicator;
class PlayerSlider;
class QSpacerItem;
class Slider;
class TextField;

// The bottom bar of the overlay: the progress slider across the top, then play/pause, next,
// the time with the note of missing danmaku after it, and at the right end the volume, the
// danmaku switch and the three panel buttons.
class PlayerUIBottomView : public BaseView {
    Q_OBJECT
public:
    explicit PlayerUIBottomView(QWidget* parent = nullptr);

    BaseView* bgView() const { return bgView_; }
    PlayerSlider* progressSlider() const { return progressSlider_; }
    Button* playButton() const { return playButton_; }
    Button* nextButton() const { return nextButton_; }
    TextField* timeLabel() const { return timeLabel_; }
    Button* playerListButton() const { return playerListButton_; }
    Button* mediaSettingButton() const { return mediaSettingButton_; }
    Button* danmakuSettingButton() const { return danmakuSettingButton_; }
    // 0…100; what the user sets is the screen's to carry out.
    Slider* volumeSlider() const { return volumeSlider_; }
    // Shows the danmaku or hides them in one click (its state: shown).
    Button* danmakuSwitch() const { return danmakuSwitch_; }
    MissingDanmakuIndicator* missingDanmakuIndicator() const { return missingDanmakuIndicator_; }

    // Shows or hides what only means something with an item loaded: the slider, play/pause,
    // next, the time and the play list button. The rest keep their places either way.
    void setItemControlsShown(bool shown);
    bool itemControlsShown() const { return itemControlsShown_; }

    // 2 + 10 (slider) + 5 + 50 (buttons) + 5.
    static constexpr int kHeight = 72;
    // Where the slider's top edge stands in the bar.
    static constexpr int kSliderTop = 2;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int widthWithVolume() const;
    void fitVolume();

    BaseView* bgView_;
    PlayerSlider* progressSlider_;
    Button* playButton_;
    Button* nextButton_;
    TextField* timeLabel_;
    Button* playerListButton_;
    Button* mediaSettingButton_;
    Button* danmakuSettingButton_;
    Slider* volumeSlider_;
    static constexpr int kVolumeGap = 6;
    QSpacerItem* volumeGap_ = nullptr;
    Button* danmakuSwitch_;
    MissingDanmakuIndicator* missingDanmakuIndicator_;
    bool itemControlsShown_ = true;
};
