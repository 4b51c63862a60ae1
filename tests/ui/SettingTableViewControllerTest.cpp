/*
 * Checks how a settings panel turns a list of SettingRow descriptions into table cells and carries
 * changes back. RowsPanel supplies the rows a test wrote, open() builds and shows the panel, and
 * the tests then operate the cells' own controls or click the table. Changes travel from control
 * to binding, back to the cell as the stored value, and last to the row's reaction. Most values
 * live in locals that the rows capture by reference, so those locals are declared before the panel
 * and outlive it.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include "storage/Preferences.h"
#include "ui/SettingTableViewController.h"
#include "ui/SheetTableViewCell.h"
#include "ui/SliderTableViewCell.h"
#include "ui/StepTableViewCell.h"
#include "ui/SwitchDetailTableViewCell.h"
#include "ui/SwitchTableViewCell.h"
#include "ui/TableTestSupport.h"
#include "ui/TableView.h"
#include "ui/TitleDetailTableViewCell.h"
#include "ui/TitleTableViewCell.h"

using namespace tabletest;

namespace {

// A panel that is nothing but the rows a test gives it.
class RowsPanel : public SettingTableViewController {
public:
    // Inside the initialiser, std::move(given) takes the parameter, which hides the member of the
    // same name.
    explicit RowsPanel(std::vector<SettingRow> given)
        : SettingTableViewController(QSize(300, 400)), given(std::move(given)) {}

protected:
    // Returns a copy, so a rebuild of the table starts from the same descriptions as the first
    // build.
    std::vector<SettingRow> makeRows() override { return given; }

private:
    std::vector<SettingRow> given;
};

std::unique_ptr<RowsPanel> open(std::vector<SettingRow> rows) {
    auto panel = std::make_unique<RowsPanel>(std::move(rows));
    panel->view();
    panel->show();
    return panel;
}

// A value kept in the test, written as a whole number.
struct Kept {
    double value = 0;
    int writes = 0;
    // Both functions capture this, so the Kept must stay where it is while a panel uses it. The
    // setter truncates and returns what it stored, for example 6.8 gives 6, which lets a test tell
    // the stored value from the requested one.
    SettingRow::Binding binding() {
        return {[this] { return value; },
                [this](double v) {
                    ++writes;
                    value = double(int(v));
                    return value;
                }};
    }
};

}  // namespace

TEST(SettingTableViewController, EachRowTypeGetsItsCellHeightAndValue) {
    // One value feeds four rows. It is outside the stepper's -5 to 5 and is still expected to be
    // shown as it is, and being nonzero it turns both switches on.
    Kept kept{7};
    auto panel = open({
        SettingRow::slider("s", 0, 10, kept.binding()),
        SettingRow::stepper("n", -5, 5, kept.binding(), [](double v) { return QString::number(v) + "s"; }),
        SettingRow::toggle("t", kept.binding()),
        SettingRow::detailToggle("d", "detail", kept.binding()),
        SettingRow::choice("c",
                           [] {
                               return SettingRow::Choices{{"a", "b"}, QString("b"), {}};
                           }),
        SettingRow::command("x", {}),
        SettingRow::detailCommand("y", [] { return QString("summary"); }, {}),
    });
    TableView* table = panel->tableView();
    ASSERT_EQ(table->numberOfRows(), 7);
    // The slider row is 80 high, the rows with a second line of text are 70 and the remaining
    // one-line rows are 40.
    const int heights[] = {80, 40, 40, 70, 40, 40, 70};
    for (int row = 0; row < 7; ++row) EXPECT_EQ(table->rowHeight(row), heights[row]) << row;

    // A slider row without a formatter shows one decimal, while the stepper's text comes from the
    // formatter given to its row.
    EXPECT_EQ(table->viewAtRow<SliderTableViewCell>(0)->currentValueLabel()->text(), "7.0");
    EXPECT_EQ(table->viewAtRow<StepTableViewCell>(1)->valueLabel()->text(), "7s");
    EXPECT_TRUE(table->viewAtRow<SwitchTableViewCell>(2)->aSwitch()->isChecked());
    EXPECT_EQ(table->viewAtRow<SwitchTableViewCell>(2)->aSwitch()->text(), "t");
    EXPECT_EQ(table->viewAtRow<SwitchDetailTableViewCell>(3)->subtitleLabel()->text(), "detail");
    EXPECT_EQ(table->viewAtRow<SheetTableViewCell>(4)->popUpButton()->currentText(), "b");
    EXPECT_EQ(table->viewAtRow<TitleTableViewCell>(5)->label()->text(), "x");
    EXPECT_EQ(table->viewAtRow<TitleDetailTableViewCell>(6)->subtitleLabel()->text(), "summary");
    // Building rows writes nothing.
    EXPECT_EQ(kept.writes, 0);
}

TEST(SettingTableViewController, ChangesAreStoredThenShownThenReported) {
    Kept kept{3};
    QList<double> reported;
    QList<double> keptWhenReported;
    // Notes the kept value at the moment of the report. If a report came before the write, the two
    // lists would differ.
    const auto react = [&](double v) {
        reported << v;
        keptWhenReported << kept.value;
    };
    auto panel = open({
        SettingRow::slider("s", 0, 10, kept.binding(), react).keepingWholeNumbers(),
        SettingRow::stepper(
            "n", -5, 5, kept.binding(), [](double v) { return QString::number(v); }, react),
    });
    auto* slider = panel->tableView()->viewAtRow<SliderTableViewCell>(0);
    // The slider works in whole ticks, so the position for 6.8 is asked from the slider itself.
    // The binding then cuts the value to 6.
    slider->valueSlider()->setValue(slider->valueSlider()->tickForValue(6.8));
    // Shown and reported as stored, not as dragged.
    EXPECT_EQ(kept.value, 6);
    EXPECT_DOUBLE_EQ(slider->valueSlider()->doubleValue(), 6);
    EXPECT_EQ(slider->currentValueLabel()->text(), "6.0");

    // The stepper still shows the 3 it was built with.
    auto* stepper = panel->tableView()->viewAtRow<StepTableViewCell>(1);
    // The step counts from the cell's own 3, not from the 6 the slider has stored meanwhile, so
    // the result is 2 and not 5.
    stepper->stepper()->stepBy(-1);
    EXPECT_EQ(stepper->valueLabel()->text(), "2");
    EXPECT_EQ(reported, (QList<double>{6, 2}));
    EXPECT_EQ(keptWhenReported, reported);
}

// Both preferences must be on when the test starts, since the first click on each switch is
// expected to turn it off.
TEST(SettingTableViewController, ASwitchRowOverAPreferenceIsOneLine) {
    std::vector<bool> seen;
    auto panel = open({
        SettingRow::toggle(
            "t", Preferences::shared().isShowDanmaku,
            [&](double on) { seen.push_back(Preferences::shared().isShowDanmaku.get() == (on != 0)); }),
        SettingRow::detailToggle("d", "", Preferences::shared().fastMatch),
    });
    panel->tableView()->viewAtRow<SwitchTableViewCell>(0)->aSwitch()->click();
    EXPECT_FALSE(Preferences::shared().isShowDanmaku.get());
    panel->tableView()->viewAtRow<SwitchTableViewCell>(0)->aSwitch()->click();
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));  // the preference was written first
    panel->tableView()->viewAtRow<SwitchDetailTableViewCell>(1)->aSwitch()->click();
    EXPECT_FALSE(Preferences::shared().fastMatch.get());
}

TEST(SettingTableViewController, APickRebuildsTheTableBeforeItsReactionUnlessItIsRefused) {
    QString current = "a";
    QStringList log;
    // Runs on each build of the row, so the "build" entries in the log count rebuilds and show the
    // selection each one started from.
    const auto choices = [&] {
        log << "build " + current;
        return SettingRow::Choices{{"a", "b", "c"}, current, [&](int index) {
                                       // Returning false leaves current alone, and neither a
                                       // rebuild nor the row's reaction may follow.
                                       if (index == 2) return false;  // refused
                                       current = QStringList{"a", "b", "c"}[index];
                                       return true;
                                   }};
    };
    auto panel = open(
        {SettingRow::choice("c", choices, [&](double index) { log << QString("picked %1").arg(index); })});
    const auto pick = [&](int index) {
        // The list is looked up anew for each pick, because an accepted pick rebuilds the table
        // and an earlier pointer may no longer be the row's cell.
        QComboBox* list = panel->tableView()->viewAtRow<SheetTableViewCell>(0)->popUpButton();
        list->setCurrentIndex(index);
        // Setting the index from code does not emit activated, which Qt keeps for choices made by
        // the user, so it is emitted by hand.
        emit list->activated(index);
    };
    // Drops the entry written when the panel was first built.
    log.clear();
    pick(2);
    EXPECT_TRUE(log.isEmpty());
    pick(1);
    EXPECT_EQ(log, (QStringList{"build b", "picked 1"}));
    EXPECT_EQ(panel->tableView()->viewAtRow<SheetTableViewCell>(0)->popUpButton()->currentText(), "b");
}

TEST(SettingTableViewController, AClickRunsTheActionOfACommandRowOnce) {
    QStringList ran;
    Kept kept;
    auto panel = open({
        SettingRow::slider("s", 0, 10, kept.binding()),
        SettingRow::command("x", [&] { ran << "x"; }),
        SettingRow::detailCommand("y", {}, [&] { ran << "y"; }),
    });
    TableView* table = panel->tableView();
    // Does not scroll first: the rows take 80 + 40 + 70 = 190 of the panel's 400, so they are all
    // in view.
    const auto centre = [&](int row) { return table->visualRect(table->model()->index(row, 0)).center(); };
    // Here ran is the expected list; the lambdas in act append to the test's own ran, which is
    // cleared before each case.
    struct Case {
        const char* gesture;
        std::function<void()> act;
        QStringList ran;
    };
    const Case cases[] = {
        {"click on a command row", [&] { clickRow(table, 1); }, {"x"}},
        {"click on a command row with a summary", [&] { clickRow(table, 2); }, {"y"}},
        {"double click: once, not twice", [&] { doubleClickRow(table, 1); }, {"x"}},
        {"click on a row without an action", [&] { clickRow(table, 0); }, {}},
        {"pressed on one row, released on another",
         [&] {
             // A press and a release on different command rows belong to neither, so no action may
             // run.
             QTest::mousePress(table->viewport(), Qt::LeftButton, {}, centre(1));
             QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, centre(2));
         },
         {}},
        {"right click", [&] { QTest::mouseClick(table->viewport(), Qt::RightButton, {}, centre(1)); }, {}},
    };
    for (const Case& c : cases) {
        ran.clear();
        c.act();
        EXPECT_EQ(ran, c.ran) << c.gesture;
    }
    // Only the cells the rows use are registered.
    EXPECT_TRUE(table->isRegistered("TitleTableViewCell"));
    // The panel has no toggle row, so that cell class must stay unknown to the table.
    EXPECT_FALSE(table->isRegistered("SwitchTableViewCell"));
}
