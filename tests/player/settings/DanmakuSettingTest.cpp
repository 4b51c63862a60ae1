/*
 * Drives the danmaku settings panel through its table cells and checks three outcomes: what the
 * cells show, what the shared preferences store, and what a recorder and a fake delegate hear. A
 * user action goes from a cell's control into Preferences::shared(), which announces the key that
 * changed; the two command rows for searching and loading go to the delegate instead. The
 * preferences are one object shared by each panel and test here, so values meant to be found on
 * opening must be set before the panel is built, and tests of defaults need them untouched. The
 * last tests cover the text helpers and the row that opens the block list.
 */
#include <gtest/gtest.h>

#include <memory>

#include "player/settings/DanmakuSettingViewController.h"
#include "player/settings/PanelDelegates.h"
#include "settings/BlockListViewController.h"
#include "storage/Preferences.h"
#include "ui/SliderTableViewCell.h"
#include "ui/StepTableViewCell.h"
#include "ui/SwitchTableViewCell.h"
#include "ui/TableTestSupport.h"
#include "ui/TableView.h"
#include "ui/TitleTableViewCell.h"

using namespace panelstest;
using namespace tabletest;
using CellType = DanmakuSettingViewController::CellType;

namespace {

// Holds an open panel with its listeners. Members are built in declaration order and before the
// constructor body, so the recorder is already connected when the panel is made: a preference
// written merely by opening would show up in changes.keys. Preferences set before a Panel is
// declared are not recorded.
struct Panel {
    Panel() {
        panel = std::make_unique<DanmakuSettingViewController>(Preferences::shared());
        panel->setDelegate(&delegate);
        panel->view();
        panel->show();
    }
    // The panel goes while the delegate and the recorder are still alive, so neither can be called
    // after its own destruction.
    ~Panel() { panel.reset(); }

    TableView* table() { return panel->tableView(); }
    // A CellType value doubles as the row index, so the order of that enum is the order of the
    // rows.
    SliderTableViewCell* slider(CellType type) { return table()->viewAtRow<SliderTableViewCell>(int(type)); }

    // Must stay declared before the panel, which refers to it through setDelegate.
    FakeDanmakuDelegate delegate;
    PreferenceChanges changes{Preferences::shared()};
    std::unique_ptr<DanmakuSettingViewController> panel;
};

// Moves a slider as the user would: the value reaches the cell as a user change.
void drag(SliderTableViewCell* cell, double value) {
    // The value is first turned into one of the slider's ticks, so it can arrive slightly off.
    // That is why the tests compare stored speed and opacity with a tolerance of 1e-3.
    cell->valueSlider()->setValue(cell->valueSlider()->tickForValue(value));
}

struct SliderTexts {
    QString min, current, max;
};
// Reads the labels and not the slider, because the text can differ from the thumb: a stored area
// of 30 reads 3/10 while the thumb stands at 25.
SliderTexts textsOf(SliderTableViewCell* cell) {
    return {cell->minValueLabel()->text(), cell->currentValueLabel()->text(), cell->maxValueLabel()->text()};
}

}  // namespace

// Relies on the shared preferences still holding their defaults. Its last step switches the
// density curve off, so it changes that shared state itself.
TEST(DanmakuSettingPanel, FreshPanelListsNineRowsWithTheirHeightsAndDefaults) {
    Panel p;
    EXPECT_EQ(p.panel->size(), QSize(400, 600));
    TableView* table = p.table();
    ASSERT_EQ(table->numberOfRows(), 19);  // "弹幕来源..." after "加载本地弹幕..."; "防挡字幕"; "弹幕密度曲线"
    // Only the first nine rows are measured: five sliders of 80 and four rows of 40, so 5 × 80 + 4
    // × 40 = 560.
    const int heights[] = {80, 80, 80, 80, 80, 40, 40, 40, 40};
    int total = 0;
    for (int row = 0; row < 9; ++row) {
        EXPECT_EQ(table->rowHeight(row), heights[row]) << row;
        total += table->rowHeight(row);
    }
    EXPECT_EQ(total, 560);

    const QStringList titles = {"弹幕字体大小", "弹幕速度", "弹幕透明度", "显示区域", "弹幕密度"};
    for (int row = 0; row < 5; ++row) {
        // Stops the test before a missing cell is dereferenced. The cast works because the five
        // sliders occupy rows 0 to 4.
        ASSERT_NE(p.slider(CellType(row)), nullptr) << row;
        EXPECT_EQ(p.slider(CellType(row))->titleLabel()->text(), titles[row]);
    }

    auto font = textsOf(p.slider(CellType::danmakuFontSize));
    EXPECT_EQ(font.min, "10.0");
    EXPECT_EQ(font.current, "20.0");
    EXPECT_EQ(font.max, "40.0");
    EXPECT_DOUBLE_EQ(p.slider(CellType::danmakuFontSize)->valueSlider()->doubleValue(), 20);

    auto speed = textsOf(p.slider(CellType::danmakuSpeed));
    EXPECT_EQ(speed.min, "1.0");
    EXPECT_EQ(speed.current, "1.0");
    EXPECT_EQ(speed.max, "3.0");
    auto alpha = textsOf(p.slider(CellType::danmakuAlpha));
    EXPECT_EQ(alpha.min, "0.0");
    EXPECT_EQ(alpha.current, "1.0");
    EXPECT_EQ(alpha.max, "1.0");

    auto area = textsOf(p.slider(CellType::danmakuProportion));
    EXPECT_EQ(area.min, "1/4屏");
    EXPECT_EQ(area.current, "1/4屏");
    EXPECT_EQ(area.max, "满屏");
    // With a step of 25 and a range from a quarter to the full screen, the thumb can rest at 25,
    // 50, 75 and 100.
    EXPECT_EQ(p.slider(CellType::danmakuProportion)->step(), 25u);

    auto density = textsOf(p.slider(CellType::danmakuDensity));
    EXPECT_EQ(density.min, "10%");
    EXPECT_EQ(density.current, "100%");
    EXPECT_EQ(density.max, "100%");
    // Density is kept in tenths, from 1 to 10, so one step is 10%.
    EXPECT_EQ(p.slider(CellType::danmakuDensity)->step(), 1u);

    // Only speed and opacity report while the thumb moves.
    EXPECT_FALSE(p.slider(CellType::danmakuFontSize)->valueSlider()->isContinuous());
    EXPECT_TRUE(p.slider(CellType::danmakuSpeed)->valueSlider()->isContinuous());
    EXPECT_TRUE(p.slider(CellType::danmakuAlpha)->valueSlider()->isContinuous());
    EXPECT_FALSE(p.slider(CellType::danmakuProportion)->valueSlider()->isContinuous());
    EXPECT_FALSE(p.slider(CellType::danmakuDensity)->valueSlider()->isContinuous());

    auto* onOff = table->viewAtRow<SwitchTableViewCell>(int(CellType::showDanmaku));
    ASSERT_NE(onOff, nullptr);
    EXPECT_EQ(onOff->aSwitch()->text(), "弹幕开关");
    EXPECT_TRUE(onOff->aSwitch()->isChecked());

    auto* offset = table->viewAtRow<StepTableViewCell>(int(CellType::danmakuOffsetTime));
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->titleLabel()->text(), "弹幕偏移时间");
    EXPECT_EQ(offset->valueLabel()->text(), "0s");
    EXPECT_EQ(offset->stepper()->minValue(), -500);
    EXPECT_EQ(offset->stepper()->maxValue(), 500);

    auto* search = table->viewAtRow<TitleTableViewCell>(int(CellType::searchDanmaku));
    auto* load = table->viewAtRow<TitleTableViewCell>(int(CellType::loadDanmaku));
    ASSERT_NE(search, nullptr);
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(search->label()->text(), "搜索弹幕");
    EXPECT_EQ(load->label()->text(), "加载本地弹幕...");

    auto* curve = table->viewAtRow<SwitchTableViewCell>(int(CellType::danmakuDensityCurve));
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->aSwitch()->text(), "弹幕密度曲线");
    EXPECT_TRUE(curve->aSwitch()->isChecked());
    // One click flips the default from on to off, and the preference has to follow at once,
    // without the panel being closed.
    curve->aSwitch()->click();
    EXPECT_FALSE(Preferences::shared().danmakuDensityCurve.get());
}

// Uses values that differ from the defaults, so a cell that ignored its preference would be
// noticed. The values are written before the panel exists; the closing checks then show that
// loading them into the controls is not mistaken for a user change and calls nobody.
TEST(DanmakuSettingPanel, OpensWithTheStoredValues) {
    Preferences& prefs = Preferences::shared();
    prefs.danmakuFontSize.set(23);
    prefs.danmakuSpeed.set(2.5);
    prefs.danmakuAlpha.set(0.4);
    prefs.danmakuStoreProportion.set(30);
    prefs.danmakuDensity.set(7);
    prefs.isShowDanmaku.set(false);
    prefs.danmakuOffsetTime.set(-3);

    Panel p;
    EXPECT_EQ(textsOf(p.slider(CellType::danmakuFontSize)).current, "23.0");
    EXPECT_EQ(textsOf(p.slider(CellType::danmakuSpeed)).current, "2.5");
    EXPECT_EQ(textsOf(p.slider(CellType::danmakuAlpha)).current, "0.4");
    // A stored area between the quarters shows as it is; the thumb sits on the nearest quarter.
    EXPECT_EQ(textsOf(p.slider(CellType::danmakuProportion)).current, "3/10屏");
    // The step of 25 puts 30 at 1.2 steps, and the nearest whole step is 25. Opening does not
    // write that rounded value back, as the empty key list below shows.
    EXPECT_DOUBLE_EQ(p.slider(CellType::danmakuProportion)->valueSlider()->doubleValue(), 25);
    EXPECT_EQ(textsOf(p.slider(CellType::danmakuDensity)).current, "70%");
    EXPECT_FALSE(
        p.table()->viewAtRow<SwitchTableViewCell>(int(CellType::showDanmaku))->aSwitch()->isChecked());
    auto* offset = p.table()->viewAtRow<StepTableViewCell>(int(CellType::danmakuOffsetTime));
    EXPECT_EQ(offset->valueLabel()->text(), "-3s");
    EXPECT_EQ(offset->stepper()->value(), -3);
    EXPECT_TRUE(p.delegate.calls.isEmpty());
    EXPECT_TRUE(p.changes.keys.isEmpty());
}

// Here the text follows the raised value: a stored 10 lies below the slider's minimum of 25 and
// reads as a quarter, not as a tenth. Contrast this with a stored 30, which lies within the range
// and is shown unrounded.
TEST(DanmakuSettingPanel, AreaBelowAQuarterOpensAtAQuarterAndTheRightEndIsFullScreen) {
    Preferences::shared().danmakuStoreProportion.set(10);
    Panel p;
    SliderTableViewCell* area = p.slider(CellType::danmakuProportion);
    EXPECT_DOUBLE_EQ(area->valueSlider()->doubleValue(), 25);
    EXPECT_EQ(area->currentValueLabel()->text(), "1/4屏");

    drag(area, 100);
    EXPECT_EQ(Preferences::shared().danmakuStoreProportion.get(), 100);
    EXPECT_EQ(area->currentValueLabel()->text(), "满屏");
    EXPECT_EQ(p.changes.keys, QStringList{"danmakuStoreProportion"});

    // 62 / 25 is 2.48 steps, which rounds to 2, so 50 is stored. The snapped value is what reaches
    // the preference and the label, not the dragged one.
    drag(area, 62);  // snaps to 50
    EXPECT_EQ(Preferences::shared().danmakuStoreProportion.get(), 50);
    EXPECT_EQ(area->currentValueLabel()->text(), "1/2屏");
}

// Changes one control after another and compares the announced keys as a whole list, so a second
// announcement, a missing one or a different order fails the test.
TEST(DanmakuSettingPanel, EveryChangeIsStoredAndHandedOn) {
    Panel p;
    Preferences& prefs = Preferences::shared();

    SliderTableViewCell* font = p.slider(CellType::danmakuFontSize);
    // The font size drops its fraction instead of rounding: 23.7 becomes 23. The thumb is moved to
    // 23 as well, and that correction must not announce the key a second time.
    drag(font, 23.7);
    EXPECT_EQ(prefs.danmakuFontSize.get(), 23);
    EXPECT_DOUBLE_EQ(font->valueSlider()->doubleValue(), 23);
    EXPECT_EQ(font->currentValueLabel()->text(), "23.0");

    drag(p.slider(CellType::danmakuSpeed), 2);
    EXPECT_NEAR(prefs.danmakuSpeed.get(), 2, 1e-3);
    EXPECT_EQ(p.slider(CellType::danmakuSpeed)->currentValueLabel()->text(), "2.0");

    drag(p.slider(CellType::danmakuAlpha), 0.5);
    EXPECT_NEAR(prefs.danmakuAlpha.get(), 0.5, 1e-3);

    // Density lands on whole steps, so 7.2 is stored as 7 and shown as 7 × 10 = 70%.
    drag(p.slider(CellType::danmakuDensity), 7.2);
    EXPECT_FLOAT_EQ(prefs.danmakuDensity.get(), 7);
    EXPECT_EQ(p.slider(CellType::danmakuDensity)->currentValueLabel()->text(), "70%");

    p.table()->viewAtRow<SwitchTableViewCell>(int(CellType::showDanmaku))->aSwitch()->click();
    EXPECT_FALSE(prefs.isShowDanmaku.get());

    auto* offset = p.table()->viewAtRow<StepTableViewCell>(int(CellType::danmakuOffsetTime));
    offset->stepper()->stepBy(1);
    EXPECT_EQ(prefs.danmakuOffsetTime.get(), 1);
    EXPECT_EQ(offset->valueLabel()->text(), "1s");

    // The keys are the stored names, which need not match the field names: isShowDanmaku is
    // announced as showDanmaku. Opacity, speed and the others each appear once per action.
    EXPECT_EQ(p.changes.keys, (QStringList{"danmakuFontSize", "danmakuSpeed", "danmakuAlpha",
                                           "danmakuDensity", "showDanmaku", "danmakuOffsetTime"}));

    // Reopening shows what was stored.
    Panel again;
    EXPECT_EQ(again.slider(CellType::danmakuFontSize)->currentValueLabel()->text(), "23.0");
    EXPECT_FALSE(
        again.table()->viewAtRow<SwitchTableViewCell>(int(CellType::showDanmaku))->aSwitch()->isChecked());
}

TEST(DanmakuSettingPanel, TheSubtitleSwitchIsOnByDefaultAndStoresItsState) {
    Panel p;
    auto* cell = p.table()->viewAtRow<SwitchTableViewCell>(int(CellType::danmakuAvoidSubtitles));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->aSwitch()->text(), "防挡字幕");
    EXPECT_TRUE(cell->aSwitch()->isChecked());
    cell->aSwitch()->click();
    EXPECT_FALSE(Preferences::shared().danmakuAvoidSubtitles.get());
    EXPECT_EQ(p.changes.keys, QStringList{"danmakuAvoidSubtitles"});
    // Built while the first panel is still open, so the state can only have come from the shared
    // preferences.
    Panel again;
    EXPECT_FALSE(again.table()
                     ->viewAtRow<SwitchTableViewCell>(int(CellType::danmakuAvoidSubtitles))
                     ->aSwitch()
                     ->isChecked());
}

// Starts one step from each limit or on it, so that stepping past the end is covered: from -499
// the first step gives -500 and the second stays there.
TEST(DanmakuSettingPanel, OffsetStepperStopsAtItsEnds) {
    Preferences::shared().danmakuOffsetTime.set(-499);
    Panel p;
    auto* offset = p.table()->viewAtRow<StepTableViewCell>(int(CellType::danmakuOffsetTime));
    offset->stepper()->stepBy(-1);
    offset->stepper()->stepBy(-1);
    EXPECT_EQ(Preferences::shared().danmakuOffsetTime.get(), -500);
    EXPECT_EQ(offset->valueLabel()->text(), "-500s");
    // Two keys for two steps: the second step is announced although the value was already at -500.
    // The list is compared before the next line writes the preference directly.
    EXPECT_EQ(p.changes.keys, (QStringList{"danmakuOffsetTime", "danmakuOffsetTime"}));

    Preferences::shared().danmakuOffsetTime.set(500);
    Panel top;
    auto* upper = top.table()->viewAtRow<StepTableViewCell>(int(CellType::danmakuOffsetTime));
    upper->stepper()->stepBy(1);
    EXPECT_EQ(Preferences::shared().danmakuOffsetTime.get(), 500);
    EXPECT_EQ(upper->valueLabel()->text(), "500s");
}

// The delegate dies in the inner scope while the panel lives on. The panel must then report a null
// delegate and keep storing changes, since storing does not go through the delegate.
TEST(DanmakuSettingPanel, ChangesAreStoredWithoutADelegate) {
    auto panel = std::make_unique<DanmakuSettingViewController>(Preferences::shared());
    {
        FakeDanmakuDelegate gone;
        panel->setDelegate(&gone);
    }
    panel->view();
    EXPECT_EQ(panel->delegate(), nullptr);
    drag(panel->tableView()->viewAtRow<SliderTableViewCell>(int(CellType::danmakuFontSize)), 31);
    EXPECT_EQ(Preferences::shared().danmakuFontSize.get(), 31);
    panel->tableView()->viewAtRow<SwitchTableViewCell>(int(CellType::showDanmaku))->aSwitch()->click();
    EXPECT_FALSE(Preferences::shared().isShowDanmaku.get());
    // Selects a row that would normally call the delegate, so the double click has a command to
    // carry out and finds no receiver.
    panel->tableView()->selectRow(int(CellType::loadDanmaku));
    panel->doubleClickTableView();  // nobody to tell; nothing happens
}

// Slider and stepper rows are operated by their own controls, so clicking the row itself must not
// reach the delegate. The recorded calls accumulate, which is why the second comparison still
// contains the first command.
TEST(DanmakuSettingPanel, AClickOnlyActsOnTheCommandRows) {
    Panel p;
    clickRow(p.table(), int(CellType::danmakuSpeed));
    clickRow(p.table(), int(CellType::danmakuOffsetTime));
    EXPECT_TRUE(p.delegate.calls.isEmpty());
    clickRow(p.table(), int(CellType::loadDanmaku));
    EXPECT_EQ(p.delegate.calls, QStringList{"load"});
    clickRow(p.table(), int(CellType::searchDanmaku));
    EXPECT_EQ(p.delegate.calls, (QStringList{"load", "search"}));
}

// The decimals 0.3 and 0.1 have no exact binary form, yet must come out as 3/10 and 1/10. Note
// that fractionText gives 1/1 for the whole screen; the wording for a full screen comes from
// proportionText, when value and maximum are equal.
TEST(DanmakuSettingTexts, FractionsOfTheScreen) {
    const struct {
        double ratio;
        const char* text;
    } cases[] = {
        {0.25, "1/4屏"}, {0.5, "1/2屏"}, {0.75, "3/4屏"}, {0.3, "3/10屏"}, {1.0, "1/1屏"}, {0.1, "1/10屏"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DanmakuSettingViewController::fractionText(c.ratio), QString::fromUtf8(c.text)) << c.ratio;
    }
    EXPECT_EQ(DanmakuSettingViewController::proportionText(100, 100), "满屏");
    EXPECT_EQ(DanmakuSettingViewController::proportionText(75, 100), "3/4屏");
    // A ratio whose expansion never ends still gives an answer.
    const auto [p, q] = DanmakuSettingViewController::fraction(0.1415926535897932);
    // Guards the division below. The tolerance asks for more than a rough fraction: 1/7 is off by
    // about 0.0013 and would fail, while 15/106 is off by about 0.00008 and would pass.
    EXPECT_GT(q, 0);
    EXPECT_NEAR(double(p) / double(q), 0.1415926535897932, 1e-4);
}

// The density text multiplies by ten, while the offset text prints the whole number of seconds
// with a minus sign but no plus sign.
TEST(DanmakuSettingTexts, DensityAndOffset) {
    EXPECT_EQ(DanmakuSettingViewController::densityText(1), "10%");
    EXPECT_EQ(DanmakuSettingViewController::densityText(7), "70%");
    EXPECT_EQ(DanmakuSettingViewController::densityText(10), "100%");
    EXPECT_EQ(DanmakuSettingViewController::offsetText(-3), "-3s");
    EXPECT_EQ(DanmakuSettingViewController::offsetText(12), "12s");
}

// Needs a real presenting controller, because the row replaces the popover with a window presented
// by the player and does not go through the delegate.
TEST(DanmakuSettingPanel, TheBlockListRowOpensThePanelOverThePlayer) {
    ViewController player;
    player.resize(800, 600);
    player.show();
    FakeDanmakuDelegate delegate;
    auto* panel = new DanmakuSettingViewController(Preferences::shared());
    panel->setDelegate(&delegate);
    player.presentAsPopover(panel, &player);
    auto* row = panel->tableView()->viewAtRow<TitleTableViewCell>(int(CellType::blockList));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->label()->text(), "屏蔽设置");

    // From here on the panel pointer is not used again, since this click makes the popover give
    // way.
    clickRow(panel->tableView(), int(CellType::blockList));
    // The popover gives way to the block list, a window of the player's own.
    QTRY_COMPARE(player.presentedViewControllers().size(), 1);
    // The count alone does not tell which controller is presented; the cast does.
    auto* list = qobject_cast<BlockListViewController*>(player.presentedViewControllers().front());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowModality(), Qt::WindowModal);
}
