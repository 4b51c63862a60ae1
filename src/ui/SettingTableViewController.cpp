/*
 * Turns a list of setting rows into table cells and carries user changes back to the settings. The
 * table asks for the row count, heights and views; each view request takes a reusable cell, fills
 * it from the row and, for the editable kinds, installs a callback. That callback holds only a
 * weak panel pointer and the row index, and looks the row up again when it fires. From there a
 * change usually goes through store(), then into the cell, then to react(). A choice row instead
 * calls its own pick function and reloads the table.
 */
#include "ui/SettingTableViewController.h"

#include <QHeaderView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/SheetTableViewCell.h"
#include "ui/SliderTableViewCell.h"
#include "ui/StepTableViewCell.h"
#include "ui/SwitchDetailTableViewCell.h"
#include "ui/SwitchTableViewCell.h"
#include "ui/TitleDetailTableViewCell.h"
#include "ui/TitleTableViewCell.h"

namespace {

// The cell class registered here has to be the one the matching builder (sliderCell, stepperCell
// and so on) dequeues, so a new row type needs a case here and in tableViewViewForRow. It runs
// once per row, so two sliders register the same class twice.
void registerCellOf(TableView* table, SettingRow::Type type) {
    switch (type) {
        case SettingRow::Type::slider:
            table->registerNibCell<SliderTableViewCell>();
            break;
        case SettingRow::Type::stepper:
            table->registerNibCell<StepTableViewCell>();
            break;
        case SettingRow::Type::toggle:
            table->registerNibCell<SwitchTableViewCell>();
            break;
        case SettingRow::Type::detailToggle:
            table->registerNibCell<SwitchDetailTableViewCell>();
            break;
        case SettingRow::Type::choice:
            table->registerNibCell<SheetTableViewCell>();
            break;
        case SettingRow::Type::command:
            table->registerNibCell<TitleTableViewCell>();
            break;
        case SettingRow::Type::detailCommand:
            table->registerNibCell<TitleDetailTableViewCell>();
            break;
    }
}

// A row without a getter reads as 0: a toggle shows off, and a slider shows 0 fitted into its
// range.
double valueOf(const SettingRow& row) {
    return row.get ? row.get() : 0;
}

}  // namespace

SettingTableViewController::SettingTableViewController(const QSize& contentSize, QWidget* parent)
    : ViewController(parent), contentSize_(contentSize) {}

SettingTableViewController::~SettingTableViewController() = default;

// The optional tells "not made yet" from "made but empty", so a panel without rows is not asked
// again. Making them lazily also matters because makeRows() is pure virtual here and cannot be
// reached from this class's constructor. The vector is not changed afterwards, so pointers from
// rowAt() hold as long as the panel does.
const std::vector<SettingRow>& SettingTableViewController::rows() {
    if (!rows_) rows_ = makeRows();
    return *rows_;
}

// The sign is tested before the cast, since -1 as size_t would be a huge index. With 3 rows, 0 to
// 2 give a row, while -1 and 3 give null.
const SettingRow* SettingTableViewController::rowAt(int row) {
    const auto& all = rows();
    if (row < 0 || row >= static_cast<int>(all.size())) return nullptr;
    return &all[static_cast<std::size_t>(row)];
}

// The call to scrollView() is made for its side effect: it creates the table on first use and
// fills tableView_.
TableView* SettingTableViewController::tableView() {
    scrollView();
    return tableView_;
}

ScrollView* SettingTableViewController::scrollView() {
    if (!scrollView_) {
        auto* table = new TableView;
        table->setDataSource(this);
        table->setDelegate(this);
        for (const SettingRow& row : rows()) registerCellOf(table, row.type);
        // The table keeps this lambda, so it captures a QPointer, which turns null when the panel
        // is destroyed, where a raw pointer would dangle.
        QPointer<SettingTableViewController> self(this);
        table->setClickAction([self](TableView*, int row) {
            if (self) self->runRowAction(row);
        });
        tableView_ = table;
        scrollView_ = new ScrollView(table, this);
    }
    return scrollView_;
}

// Caps the preferred height at what the rows take up. With a preferred height of 400, no margins
// and a minimum table height of 100, rows totalling 250 give 250, and rows totalling 600 give 400.
// It reads tableView_ directly because a const size query must not create the table; until there
// is one with rows, the preferred size stands.
QSize SettingTableViewController::sizeHint() const {
    const QSize preferred = ViewController::sizeHint();
    if (!tableView_ || tableView_->rowCount() == 0) return preferred;
    const QMargins margins = contentsMargins();
    const int rows =
        std::max(tableView_->verticalHeader()->length(), tableView_->minimumSizeHint().height()) +
        margins.top() + margins.bottom();
    return {preferred.width(), std::min(preferred.height(), rows)};
}

// Only the size is set at this stage; the table is created and placed in viewDidLoad().
void SettingTableViewController::loadView() {
    setPreferredContentSize(contentSize_);
}

void SettingTableViewController::viewDidLoad() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollView());
    tableView()->reloadData();
}

void SettingTableViewController::runSelectedRowAction() {
    runRowAction(tableView()->selectedRow());
}

// The action is called through a local copy because the original lives in rows_ and would be
// destroyed in mid-call if the action deleted the panel. For the same reason nothing here touches
// the panel after the call.
void SettingTableViewController::runRowAction(int index) {
    const SettingRow* row = rowAt(index);
    if (!row || !row->action) return;
    const SettingRow::Action action = row->action;  // the action may close the panel
    action();
}

int SettingTableViewController::numberOfRowsInTableView(TableView*) {
    return static_cast<int>(rows().size());
}

double SettingTableViewController::tableViewHeightOfRow(TableView*, int row) {
    const SettingRow* setting = rowAt(row);
    return setting ? setting->height : 0;
}

// Cells are filled from scratch on each request, so a reload is enough to show changed settings.
// The index is handed to the builders whose cells report changes; the two command builders do
// without it because their clicks arrive through the table's click action.
QWidget* SettingTableViewController::tableViewViewForRow(TableView* tableView, int index) {
    const SettingRow* row = rowAt(index);
    if (!row) return nullptr;
    switch (row->type) {
        case SettingRow::Type::slider:
            return sliderCell(tableView, *row, index);
        case SettingRow::Type::stepper:
            return stepperCell(tableView, *row, index);
        case SettingRow::Type::toggle:
            return toggleCell(tableView, *row, index);
        case SettingRow::Type::detailToggle:
            return detailToggleCell(tableView, *row, index);
        case SettingRow::Type::choice:
            return choiceCell(tableView, *row, index);
        case SettingRow::Type::command:
            return commandCell(tableView, *row);
        case SettingRow::Type::detailCommand:
            return detailCommandCell(tableView, *row);
    }
    return nullptr;
}

// Whole-number rows drop the fraction toward zero before the setter sees the value: 2.9 becomes 2
// and -2.9 becomes -2. The setter's return value, which may differ from what it was given, is what
// the caller goes on to show and report. Without a setter the value passes straight through.
double SettingTableViewController::store(const SettingRow& row, double value) {
    if (row.wholeNumbers) value = std::trunc(value);
    return row.set ? row.set(value) : value;
}

// Takes an index, not a row, and copies the reaction before calling it, so the running function
// does not live in rows_, which goes away with the panel.
void SettingTableViewController::react(int index, double value) {
    const SettingRow* row = rowAt(index);
    if (!row || !row->didChange) return;
    const SettingRow::Reaction reaction = row->didChange;  // the reaction may close the panel
    reaction(value);
}

QWidget* SettingTableViewController::sliderCell(TableView* tableView, const SettingRow& row, int index) {
    auto* cell = tableView->dequeueReusableCell<SliderTableViewCell>();
    cell->titleLabel()->setText(row.title);
    // The step must be set before setModel() below, which snaps the current value with it.
    cell->setStep(row.step);
    // Continuous reporting is only ever turned on here; the cell's prepareForReuse() turns it off
    // again.
    if (row.continuous) cell->valueSlider()->setContinuous(true);
    // The model takes the maximum first, then the minimum, then the current value.
    auto model = std::make_shared<SliderTableViewCell::Model>(
        static_cast<float>(row.maxValue), static_cast<float>(row.minValue), static_cast<float>(valueOf(row)));
    // One formatter serves all three labels, and each lambda keeps its own copy. Without a
    // formatter the model's one-decimal defaults stay in place.
    if (const SettingRow::Formatter format = row.format) {
        using Model = SliderTableViewCell::Model;
        model->minValueFormattingCallBack = [format](const Model& m) { return format(m.minValue); };
        model->maxValueFormattingCallBack = [format](const Model& m) { return format(m.maxValue); };
        model->currentValueFormattingCallBack = [format](const Model& m) { return format(m.currentValue); };
    }
    cell->setModel(model);

    QPointer<SettingTableViewController> self(this);
    cell->setOnChangeSliderCallBack([self, index](SliderTableViewCell* cell) {
        if (!self || !cell->model()) return;
        const SettingRow* row = self->rowAt(index);
        if (!row) return;
        // The slider value has already been snapped to the step here, but storing can still change
        // it: 37.6 in a whole-number row is stored as 37. Assigning the model again then brings
        // label and thumb to the stored value, without counting as another user change.
        const double stored = store(*row, cell->valueSlider()->doubleValue());
        auto model = cell->model();
        model->currentValue = static_cast<float>(stored);
        cell->setModel(model);
        self->react(index, stored);
    });
    return cell;
}

QWidget* SettingTableViewController::stepperCell(TableView* tableView, const SettingRow& row, int index) {
    auto* cell = tableView->dequeueReusableCell<StepTableViewCell>();
    cell->titleLabel()->setText(row.title);
    // The limits go in before the value, so that it is set under this row's range and not under
    // that of a row the cell showed earlier.
    cell->stepper()->setMinValue(row.minValue);
    cell->stepper()->setMaxValue(row.maxValue);
    const double value = valueOf(row);
    cell->stepper()->setValue(value);
    cell->valueLabel()->setText(row.format ? row.format(value) : QString::asprintf("%.1f", value));

    QPointer<SettingTableViewController> self(this);
    cell->setOnTouchStepperCallBack([self, index](StepTableViewCell* cell) {
        if (!self) return;
        const SettingRow* row = self->rowAt(index);
        if (!row) return;
        const double stored = store(*row, cell->stepper()->value());
        // The text follows the same rule as the initial fill above; the two must stay alike, or
        // the label would change format on the first click.
        cell->valueLabel()->setText(row->format ? row->format(stored) : QString::asprintf("%.1f", stored));
        self->react(index, stored);
    });
    return cell;
}

QWidget* SettingTableViewController::toggleCell(TableView* tableView, const SettingRow& row, int index) {
    auto* cell = tableView->dequeueReusableCell<SwitchTableViewCell>();
    cell->aSwitch()->setText(row.title);
    // Any non-zero value counts as on, while a user change writes back exactly 1 or 0.
    cell->aSwitch()->setChecked(valueOf(row) != 0);

    QPointer<SettingTableViewController> self(this);
    cell->setOnTouchSliderCallBack([self, index](SwitchTableViewCell* cell) {
        if (!self) return;
        const SettingRow* row = self->rowAt(index);
        if (!row) return;
        self->react(index, store(*row, cell->aSwitch()->isChecked() ? 1 : 0));
    });
    return cell;
}

// Works like toggleCell() with a second line of text. That line is the row's fixed detail string,
// unlike the summary in detailCommandCell(), which is computed on each build.
QWidget* SettingTableViewController::detailToggleCell(TableView* tableView, const SettingRow& row,
                                                      int index) {
    auto* cell = tableView->dequeueReusableCell<SwitchDetailTableViewCell>();
    cell->titleLabel()->setText(row.title);
    cell->subtitleLabel()->setText(row.detail);
    cell->aSwitch()->setOn(valueOf(row) != 0);

    QPointer<SettingTableViewController> self(this);
    cell->setOnTouchSliderCallBack([self, index](SwitchDetailTableViewCell* cell) {
        if (!self) return;
        const SettingRow* row = self->rowAt(index);
        if (!row) return;
        self->react(index, store(*row, cell->aSwitch()->isOn() ? 1 : 0));
    });
    return cell;
}

QWidget* SettingTableViewController::choiceCell(TableView* tableView, const SettingRow& row, int index) {
    auto* cell = tableView->dequeueReusableCell<SheetTableViewCell>();
    cell->titleLabel()->setText(row.title);
    // The choices are fetched on each build, so titles, selection and pick function belong
    // together. The pick function is moved into the callback only after the titles and selection
    // have been used.
    SettingRow::Choices choices = row.choices ? row.choices() : SettingRow::Choices{};
    cell->setItems(choices.titles, choices.selected);

    QPointer<SettingTableViewController> self(this);
    cell->setOnClickButtonCallBack([self, index, pick = std::move(choices.pick)](int picked) {
        if (!self) return;
        // A pick that returns false stops here, with no reload and no reaction; a row without a
        // pick function counts as accepted.
        if (pick && !pick(picked)) return;
        // The pick may have closed the panel.
        if (!self) return;
        // The reload lets other rows show what the pick changed. It can also give this very cell a
        // new callback, which is why the cell runs a copy. The reaction receives the picked index,
        // not a title.
        self->tableView()->reloadData();
        self->react(index, picked);
    });
    return cell;
}

QWidget* SettingTableViewController::commandCell(TableView* tableView, const SettingRow& row) {
    auto* cell = tableView->dequeueReusableCell<TitleTableViewCell>();
    cell->label()->setText(row.title);
    // The row acts on a click: the pointer says so.
    cell->setCursor(Qt::PointingHandCursor);
    return cell;
}

QWidget* SettingTableViewController::detailCommandCell(TableView* tableView, const SettingRow& row) {
    auto* cell = tableView->dequeueReusableCell<TitleDetailTableViewCell>();
    cell->titleLabel()->setText(row.title);
    // The summary is computed at each reload, so it follows the current state; without one the
    // line is empty.
    cell->subtitleLabel()->setText(row.summary ? row.summary() : QString());
    cell->setCursor(Qt::PointingHandCursor);
    return cell;
}
