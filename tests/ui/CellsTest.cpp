/*
 * Drives the table cells first as a panel does, through their setters, and then as a user does,
 * with mouse and key events, and checks labels, controls and callbacks. Cases that send events
 * size and show the cell first, so that the controls have a place to be clicked. The callbacks
 * append to local lists, which makes the number and order of reports part of what is checked.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>
#include <cmath>
#include <ostream>

#include "ui/Appearance.h"
#include "ui/SheetTableViewCell.h"
#include "ui/SliderTableViewCell.h"
#include "ui/StepTableViewCell.h"
#include "ui/SwitchDetailTableViewCell.h"
#include "ui/SwitchTableViewCell.h"
#include "ui/TitleDetailTableViewCell.h"
#include "ui/TitleTableViewCell.h"

using Model = SliderTableViewCell::Model;

TEST(SliderTableViewCellTest, ModelFillsTheLabelsAndPlacesTheThumb) {
    SliderTableViewCell cell;
    cell.setStep(1);
    // The model takes its maximum first, then the minimum and the current value: here the range is
    // 1 to 10 with the thumb at 3.
    cell.setModel(std::make_shared<Model>(10, 1, 3));
    EXPECT_EQ(cell.minValueLabel()->text(), QStringLiteral("1.0"));
    EXPECT_EQ(cell.maxValueLabel()->text(), QStringLiteral("10.0"));
    EXPECT_EQ(cell.currentValueLabel()->text(), QStringLiteral("3.0"));
    EXPECT_EQ(cell.valueSlider()->minValue(), 1);
    EXPECT_EQ(cell.valueSlider()->maxValue(), 10);
    EXPECT_EQ(cell.valueSlider()->doubleValue(), 3);
}

TEST(SliderTableViewCellTest, PanelFormattersAndReassignmentRefreshTheCell) {
    SliderTableViewCell cell;
    auto model = std::make_shared<Model>(10, 1, 7);
    // The callback gets the model and not the finished text, so a panel can show another unit: 7
    // becomes "70%".
    model->currentValueFormattingCallBack = [](const Model& m) {
        return QString::asprintf("%.0f%%", double(m.currentValue) * 10);
    };
    // Without a formatter the label stays empty; it does not fall back to the plain number.
    model->maxValueFormattingCallBack = nullptr;
    cell.setModel(model);
    EXPECT_EQ(cell.currentValueLabel()->text(), QStringLiteral("70%"));
    EXPECT_EQ(cell.maxValueLabel()->text(), QString());
    model->currentValue = 4;
    // The same model object, changed in place, is assigned again. The cell must read it afresh
    // even though the pointer is equal.
    cell.setModel(model);
    EXPECT_EQ(cell.currentValueLabel()->text(), QStringLiteral("40%"));
    EXPECT_EQ(cell.valueSlider()->doubleValue(), 4);
}

TEST(SliderTableViewCellTest, NoModelEmptiesTheLabelsAndPutsTheThumbAtZero) {
    SliderTableViewCell cell;
    cell.setModel(std::make_shared<Model>(10, 1, 3));
    // Starting from a filled cell shows that the labels and the range are really cleared, not just
    // never set.
    cell.setModel(nullptr);
    EXPECT_EQ(cell.minValueLabel()->text(), QString());
    EXPECT_EQ(cell.maxValueLabel()->text(), QString());
    EXPECT_EQ(cell.currentValueLabel()->text(), QString());
    EXPECT_EQ(cell.valueSlider()->minValue(), 0);
    EXPECT_EQ(cell.valueSlider()->maxValue(), 0);
    EXPECT_EQ(cell.valueSlider()->doubleValue(), 0);
}

// One snapping example. A step of 0 means that the value is passed through unchanged.
struct SnapCase {
    unsigned step;
    double value;
    double expected;
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of SnapCase; it
// makes a failing case readable.
void PrintTo(const SnapCase& c, std::ostream* os) {
    *os << "step " << c.step << ", " << c.value;
}

class SliderSnapTest : public testing::TestWithParam<SnapCase> {};

// Each example is tried twice, on the bare function and through a cell, so that the two cannot
// drift apart.
TEST_P(SliderSnapTest, SnapsHalfAwayFromZero) {
    const SnapCase c = GetParam();
    EXPECT_EQ(SliderTableViewCell::snappedValue(c.value, c.step), c.expected);
    SliderTableViewCell cell;
    cell.setStep(c.step);
    // The range is wider than any expected result, so clamping at its ends cannot hide a wrong
    // rounding.
    cell.setModel(std::make_shared<Model>(200, -200, 0));
    cell.updateSliderValue(c.value);
    EXPECT_EQ(cell.valueSlider()->doubleValue(), c.expected);
}

// The halves tell the rounding rules apart: 62.5 / 25 is 2.5, which goes to 3 and so 75, where
// rounding to even would give 50. On the negative side -37.5 / 25 is -1.5, which goes to -2 and so
// -50. 12.4 / 25 is just below a half and falls to 0.
INSTANTIATE_TEST_SUITE_P(Steps, SliderSnapTest,
                         testing::Values(SnapCase{25, 37.4, 25}, SnapCase{25, 37.5, 50}, SnapCase{25, 60, 50},
                                         SnapCase{25, 62.5, 75}, SnapCase{25, 12.5, 25},
                                         SnapCase{25, 12.4, 0}, SnapCase{25, -37.5, -50},
                                         SnapCase{25, -12.5, -25}, SnapCase{1, 23.5, 24},
                                         SnapCase{1, 23.49, 23}, SnapCase{0, 37.4, 37.4},
                                         SnapCase{0, 23.7, 23.7}));

TEST(SliderTableViewCellTest, UserChangeSnapsTheThumbThenCallsBack) {
    SliderTableViewCell cell;
    cell.resize(400, 80);
    cell.show();
    cell.setStep(25);
    cell.setModel(std::make_shared<Model>(100, 25, 25));
    QList<double> seen;
    cell.setOnChangeSliderCallBack(
        [&](SliderTableViewCell* c) { seen.append(c->valueSlider()->doubleValue()); });
    Slider* slider = cell.valueSlider();
    // A click on the track at about two thirds of the range.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() * 2 / 3, slider->height() / 2));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(std::fmod(seen.first(), 25.0), 0.0);
    EXPECT_GE(seen.first(), 50);
    EXPECT_LE(seen.first(), 100);
    // The callback saw the same value that the slider shows now, so the snapping came before the
    // report.
    EXPECT_EQ(slider->doubleValue(), seen.first());
    // A later callback replaces the earlier one.
    int replaced = 0;
    cell.setOnChangeSliderCallBack([&](SliderTableViewCell*) { ++replaced; });
    // End goes to the maximum, 100, which is itself a multiple of the step. The first list staying
    // at one entry shows that the old callback is no longer called.
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(seen.size(), 1);
    EXPECT_EQ(slider->doubleValue(), 100);
}

TEST(SliderTableViewCellTest, ReuseClearsTheStepAndContinuousReporting) {
    SliderTableViewCell cell;
    cell.setStep(25);
    cell.valueSlider()->setContinuous(true);
    // A reused cell may serve a row of another kind, so a leftover step would snap values that
    // should move freely.
    cell.prepareForReuse();
    EXPECT_EQ(cell.step(), 0u);
    EXPECT_FALSE(cell.valueSlider()->isContinuous());
}

TEST(StepTableViewCellTest, StepperPressCallsBackWithinItsRange) {
    StepTableViewCell cell;
    cell.resize(400, 40);
    cell.show();
    cell.stepper()->setMinValue(-500);
    cell.stepper()->setMaxValue(500);
    // One below the maximum: the first press reaches 500 and the second is held there, yet both
    // are reported.
    cell.stepper()->setValue(499);
    QList<int> values;
    cell.setOnTouchStepperCallBack([&](StepTableViewCell* c) { values.append(int(c->stepper()->value())); });
    QTest::mouseClick(cell.stepper()->upButton(), Qt::LeftButton);
    QTest::mouseClick(cell.stepper()->upButton(), Qt::LeftButton);
    EXPECT_EQ(values, (QList<int>{500, 500}));
    // Setting the value from code is not reported; otherwise -499 would appear in the list below.
    cell.stepper()->setValue(-499);
    QTest::mouseClick(cell.stepper()->downButton(), Qt::LeftButton);
    QTest::mouseClick(cell.stepper()->downButton(), Qt::LeftButton);
    EXPECT_EQ(values, (QList<int>{500, 500, -500, -500}));
}

TEST(SwitchTableViewCellTest, ToggleCallsBackAndTheCheckBoxUsesTheSystemFont) {
    SwitchTableViewCell cell;
    cell.resize(400, 40);
    cell.show();
    cell.aSwitch()->setText(QStringLiteral("弹幕开关"));
    EXPECT_EQ(cell.aSwitch()->font().pixelSize(), 15);
    QList<bool> states;
    // The callback is in place before the box is set from code, so a wrongly sent report would
    // show as a leading true.
    cell.setOnTouchSliderCallBack([&](SwitchTableViewCell* c) { states.append(c->aSwitch()->isChecked()); });
    cell.aSwitch()->setChecked(true);  // set by the panel: no report
    // The click aims near the left edge, where the box itself stands, since the control may be
    // wider than its contents.
    QTest::mouseClick(cell.aSwitch(), Qt::LeftButton, {}, QPoint(8, cell.aSwitch()->height() / 2));
    EXPECT_EQ(states, QList<bool>{false});
}

TEST(SwitchDetailTableViewCellTest, ToggleCallsBackAndLabelsHaveTheirLook) {
    SwitchDetailTableViewCell cell;
    EXPECT_EQ(cell.titleLabel()->font().pixelSize(), 17);
    EXPECT_EQ(cell.subtitleLabel()->textColor(), QColor(170, 170, 170));
    QList<bool> states;
    cell.setOnTouchSliderCallBack([&](SwitchDetailTableViewCell* c) { states.append(c->aSwitch()->isOn()); });
    cell.resize(500, 70);
    cell.show();
    QTest::mouseClick(cell.aSwitch(), Qt::LeftButton);
    QTest::mouseClick(cell.aSwitch(), Qt::LeftButton);
    // The switch starts off, so the first click reports true and the second false.
    EXPECT_EQ(states, (QList<bool>{true, false}));
}

TEST(SheetTableViewCellTest, SetItemsReplacesTheListAndSelectsAKnownTitle) {
    SheetTableViewCell cell;
    cell.setItems({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}, QStringLiteral("z"));
    // The new list lacks both the old selection and the title asked for. A count of 2 and not 5
    // shows that the items were replaced, and index 0 that the old position 2 was not kept.
    cell.setItems({QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("c"));
    ASSERT_EQ(cell.popUpButton()->count(), 2);
    EXPECT_EQ(cell.popUpButton()->itemText(0), QStringLiteral("a"));
    EXPECT_EQ(cell.popUpButton()->itemText(1), QStringLiteral("b"));
    EXPECT_EQ(cell.popUpButton()->currentIndex(), 0);  // the pop-up list's own default
    cell.setItems({QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("b"));
    EXPECT_EQ(cell.popUpButton()->currentIndex(), 1);
}

TEST(SheetTableViewCellTest, PickingAnItemCallsBackWithItsIndex) {
    SheetTableViewCell cell;
    cell.resize(400, 40);
    cell.show();
    cell.setItems({QStringLiteral("自动播放（不循环）"), QStringLiteral("视频洗脑循环"),
                   QStringLiteral("重复整个列表")},
                  QStringLiteral("自动播放（不循环）"));
    QList<int> picked;
    // Set after the items, so the selection made while filling the list cannot be among the picks.
    cell.setOnClickButtonCallBack([&](int index) { picked.append(index); });
    // Each Down key moves the closed list on by one from index 0, and each move is reported
    // separately.
    QTest::keyClick(cell.popUpButton(), Qt::Key_Down);
    QTest::keyClick(cell.popUpButton(), Qt::Key_Down);
    EXPECT_EQ(picked, (QList<int>{1, 2}));
}

TEST(TitleCellsTest, LabelsHaveTheirLook) {
    TitleTableViewCell title;
    // pixelSize() is -1 for a font sized in points, so this also checks that the size was given in
    // pixels.
    EXPECT_EQ(title.label()->font().pixelSize(), 15);
    TitleDetailTableViewCell detail;
    EXPECT_EQ(detail.titleLabel()->font().pixelSize(), 17);
    EXPECT_EQ(detail.subtitleLabel()->textColor(), QColor(170, 170, 170));
}
