/*
 * Builds the control bar in two layout rows, the progress slider above and the other controls
 * below, over a shade that is placed by hand. The constructor styles and arranges the controls;
 * what a press on them does is left to whoever fetches them through the accessors. Resizes and
 * layout requests both end in fitVolume, which compares the bar's width with widthWithVolume and
 * drops or restores the volume slider together with its gap. Since widthWithVolume finds the
 * controls by their place in the layout, the order in which the constructor fills it matters.
 */
#include "player/ui/PlayerUIBottomView.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "player/ui/MissingDanmakuIndicator.h"
#include "player/ui/PlayerSlider.h"
#include "ui/Appearance.h"
#include "ui/Button.h"
#include "ui/Slider.h"
#include "ui/TextField.h"

namespace {

// The title arrives as source text that QT_TRANSLATE_NOOP has marked at the call and is translated
// here, so the context name has to be the same in both places.
Button* panelButton(const char* title, QWidget* parent) {
    auto* button = new Button(QCoreApplication::translate("PlayerUIBottomView", title), parent);
    button->setButtonStyle(Button::Style::overlay);
    button->setFont(Appearance::systemFont(13));
    button->setFixedHeight(28);
    // Measured after the style and the font are set; as a minimum it keeps the layout from
    // squeezing the title.
    button->setMinimumWidth(button->sizeHint().width());
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

PlayerUIBottomView::PlayerUIBottomView(QWidget* parent)
    : BaseView(parent),
      bgView_(new BaseView(this)),
      progressSlider_(new PlayerSlider(this)),
      playButton_(new Button(this)),
      nextButton_(new Button(this)),
      timeLabel_(new TextField(this)),
      playerListButton_(panelButton(QT_TRANSLATE_NOOP("PlayerUIBottomView", "选集"), this)),
      mediaSettingButton_(panelButton(QT_TRANSLATE_NOOP("PlayerUIBottomView", "视频设置"), this)),
      danmakuSettingButton_(panelButton(QT_TRANSLATE_NOOP("PlayerUIBottomView", "弹幕设置"), this)),
      volumeSlider_(new Slider(this)),
      danmakuSwitch_(panelButton(QT_TRANSLATE_NOOP("PlayerUIBottomView", "弹"), this)),
      missingDanmakuIndicator_(new MissingDanmakuIndicator(this)) {
    setMouseTracking(true);
    bgView_->setBgColor(QColor::fromRgbF(0, 0, 0, 0.4f));
    bgView_->setVerticalGradient(QColor::fromRgbF(0, 0, 0, 0.22f), QColor::fromRgbF(0, 0, 0, 0.66f));
    // The shade is in no layout: it is kept beneath the controls here and gets its size in
    // resizeEvent.
    bgView_->lower();

    progressSlider_->setProgressHeight(8);
    progressSlider_->slider()->setCornerRadius(4);
    progressSlider_->setFixedHeight(10);

    playButton_->setButtonStyle(Button::Style::borderless);
    playButton_->setImage(Appearance::image(QStringLiteral("Player/play")));
    playButton_->setAlternateImage(Appearance::image(QStringLiteral("Player/pause")));
    playButton_->setFixedSize(50, 50);
    // Without a focus policy of its own, a clicked button leaves the keyboard focus where it was,
    // and Space does not end up pressing it.
    playButton_->setFocusPolicy(Qt::NoFocus);

    nextButton_->setButtonStyle(Button::Style::borderless);
    nextButton_->setImage(Appearance::image(QStringLiteral("Player/next")));
    nextButton_->setFixedSize(40, 40);
    nextButton_->setFocusPolicy(Qt::NoFocus);

    timeLabel_->setFont(Appearance::systemFont(12));
    timeLabel_->setTextColor(Qt::white);
    // The label takes just the width it asks for, and spare room goes to the stretch further on in
    // the row.
    timeLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    volumeSlider_->setMinValue(0);
    volumeSlider_->setMaxValue(100);
    volumeSlider_->setContinuous(true);
    volumeSlider_->setFixedWidth(64);
    volumeSlider_->setFocusPolicy(Qt::NoFocus);
    volumeSlider_->setToolTip(QCoreApplication::translate("PlayerUIBottomView", "音量"));
    danmakuSwitch_->setCheckable(true);
    // Struck through while the danmaku are hidden.
    const auto strike = [this](bool shown) {
        QFont font = danmakuSwitch_->font();
        font.setStrikeOut(!shown);
        danmakuSwitch_->setFont(font);
    };
    connect(danmakuSwitch_, &Button::toggled, danmakuSwitch_, strike);
    // toggled reports changes only, so the starting state has to be drawn by hand.
    strike(danmakuSwitch_->isChecked());
    // One short word: the bar has little room left.
    danmakuSwitch_->setMinimumWidth(danmakuSwitch_->fontMetrics().horizontalAdvance(danmakuSwitch_->text()) +
                                    12);
    danmakuSwitch_->setToolTip(QCoreApplication::translate("PlayerUIBottomView", "显示或隐藏弹幕"));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(0);
    row->addWidget(playButton_, 0, Qt::AlignVCenter);
    row->addSpacing(20);
    row->addWidget(nextButton_, 0, Qt::AlignVCenter);
    row->addSpacing(20);
    row->addWidget(timeLabel_, 0, Qt::AlignVCenter);
    row->addSpacing(16);
    row->addWidget(missingDanmakuIndicator_, 0, Qt::AlignVCenter);
    // Takes up the spare width, which holds the controls before it at the left end and those after
    // it at the right.
    row->addStretch(1);
    row->addSpacing(10);
    row->addWidget(volumeSlider_, 0, Qt::AlignVCenter);
    // The layout owns the spacer. The pointer is kept because fitVolume narrows it and
    // widthWithVolume has to recognise it.
    volumeGap_ = new QSpacerItem(kVolumeGap, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    row->addSpacerItem(volumeGap_);
    row->addWidget(danmakuSwitch_, 0, Qt::AlignVCenter);
    row->addSpacing(6);
    row->addWidget(playerListButton_, 0, Qt::AlignVCenter);
    row->addSpacing(10);
    row->addWidget(mediaSettingButton_, 0, Qt::AlignVCenter);
    row->addSpacing(10);
    row->addWidget(danmakuSettingButton_, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout(this);
    // The margins and the spacing below are summed up in kHeight, so a change to one of them has
    // to be made there too.
    column->setContentsMargins(0, kSliderTop, 0, 5);
    column->setSpacing(5);
    // The slider has to go in first: widthWithVolume looks for the row at index 1.
    column->addWidget(progressSlider_);
    column->addLayout(row);
    setFixedHeight(kHeight);
}

void PlayerUIBottomView::resizeEvent(QResizeEvent* event) {
    BaseView::resizeEvent(event);
    bgView_->setGeometry(rect());
    fitVolume();
}

bool PlayerUIBottomView::event(QEvent* event) {
    // The note of missing danmaku comes and goes without a resize.
    if (event->type() == QEvent::LayoutRequest) {
        fitVolume();
    }
    return BaseView::event(event);
}

void PlayerUIBottomView::fitVolume() {
    // The volume slider gives way first when the bar is short of room (the keys and the wheel
    // still set the volume), so that the buttons and the note keep their whole texts.
    const bool fits = width() >= widthWithVolume();
    // True just when the slider's state differs from the wanted one: hidden though it fits, or
    // shown though it does not. Acting only then matters, because the change itself causes a
    // layout request, which leads back here through event().
    if (volumeSlider_->isHidden() == fits) {
        volumeSlider_->setVisible(fits);
        volumeGap_->changeSize(fits ? kVolumeGap : 0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        if (layout()) {
            // changeSize does not tell the layout anything; the new gap counts once the layout has
            // been invalidated.
            layout()->invalidate();
        }
    }
}

// The slider and its gap are counted even while they are hidden, so the result does not depend on
// what fitVolume last decided. Otherwise hiding the slider would make the row fit, which would
// bring it back, and so on without end. If the sum is 700, a bar of 699 hides the slider and one
// of 700 shows it.
int PlayerUIBottomView::widthWithVolume() const {
    // What the row's controls ask for at their full texts, the slider included.
    auto* row = layout() && layout()->count() > 1 ? layout()->itemAt(1)->layout() : nullptr;
    // Without a row there is nothing to measure, and 0 lets the slider stay at any width.
    if (!row) {
        return 0;
    }
    const QMargins margins = row->contentsMargins();
    int needed = margins.left() + margins.right();
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem* item = row->itemAt(i);
        if (QWidget* widget = item->widget()) {
            // A hidden control that retains its size still takes up room in the row; other hidden
            // ones take none, except the slider, which is counted on purpose.
            const bool counts =
                widget == volumeSlider_ || !widget->isHidden() || widget->sizePolicy().retainSizeWhenHidden();
            if (counts) {
                // A width set with setFixedWidth or setMinimumWidth, such as the slider's 64, is
                // found in minimumWidth and may exceed the hint.
                needed += std::max(widget->sizeHint().width(), widget->minimumWidth());
            }
        } else if (QSpacerItem* spacer = item->spacerItem()) {
            // The gap may stand at 0 at the moment, so its full width is used in place of its
            // hint.
            needed += spacer == volumeGap_ ? kVolumeGap : spacer->sizeHint().width();
        }
    }
    return needed;
}

void PlayerUIBottomView::mousePressEvent(QMouseEvent* event) {
    // Presses that land between the controls stop here and do not reach the parent.
    event->accept();
}
void PlayerUIBottomView::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

void PlayerUIBottomView::setItemControlsShown(bool shown) {
    itemControlsShown_ = shown;
    // The casts give the list one common element type, without which the loop could not deduce it.
    for (QWidget* control : {static_cast<QWidget*>(progressSlider_), static_cast<QWidget*>(playButton_),
                             static_cast<QWidget*>(nextButton_), static_cast<QWidget*>(timeLabel_),
                             static_cast<QWidget*>(playerListButton_)}) {
        // Hidden controls keep their room, so that nothing else in the bar moves.
        QSizePolicy policy = control->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        // Set before the control is hidden, so that its room is held from the start;
        // widthWithVolume reads the same flag.
        control->setSizePolicy(policy);
        control->setVisible(shown);
    }
}
