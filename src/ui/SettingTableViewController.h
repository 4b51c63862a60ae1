#pragma once

#include <QPointer>
#include <QSize>
#include <vector>

#include "ui/ScrollView.h"
#include "ui/SettingRow.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/ViewController.h"

// Base of the settings panels: a view controller whose view is a scroll view around a table of
// SettingRows, one row each. A panel gives its rows (makeRows) and whatever else is its own;
// the base builds the cells, stores what the user changes and runs the rows' reactions.
//
// - The rows are made once, on first use, and kept for the life of the panel. Every cell is
//   built again, with its value read afresh, each time the table reloads.
// - A change is stored through the row's binding before the cell shows it and before the row's
//   reaction runs. A choice row's pick rebuilds the table before its reaction.
// - Cell callbacks hold the panel weakly: once the panel is gone they do nothing.
// - A single click on a row runs its action (a double click runs it once); rows without one
//   ignore clicks.
class SettingTableViewController : public ViewController,
                                   public TableViewDataSource,
                                   public TableViewDelegate {
    Q_OBJECT

public:
    ~SettingTableViewController() override;

    // Created on first use. The table registers the cells of the row types the panel uses.
    ScrollView* scrollView();
    TableView* tableView();

    const std::vector<SettingRow>& rows();
    // The row at an index; null outside the rows.
    const SettingRow* rowAt(int row);

    // The size given at construction, no taller than the rows and the margins need.
    QSize sizeHint() const override;

    // Runs the action of the table's selected row; nothing when no row is selected or it has none.
    void runSelectedRowAction();
    // Runs the action of a row; nothing outside the rows or for a row without one.
    void runRowAction(int row);

    // TableViewDataSource, TableViewDelegate.
    int numberOfRowsInTableView(TableView* tableView) override;
    QWidget* tableViewViewForRow(TableView* tableView, int row) override;
    double tableViewHeightOfRow(TableView* tableView, int row) override;

protected:
    // `contentSize` is the size of the panel's view.
    explicit SettingTableViewController(const QSize& contentSize, QWidget* parent = nullptr);

    // The panel's rows, in table order. Called once.
    virtual std::vector<SettingRow> makeRows() = 0;

    void loadView() override;
    void viewDidLoad() override;

private:
    QWidget* sliderCell(TableView* tableView, const SettingRow& row, int index);
    QWidget* stepperCell(TableView* tableView, const SettingRow& row, int index);
    QWidget* toggleCell(TableView* tableView, const SettingRow& row, int index);
    QWidget* detailToggleCell(TableView* tableView, const SettingRow& row, int index);
    QWidget* choiceCell(TableView* tableView, const SettingRow& row, int index);
    QWidget* commandCell(TableView* tableView, const SettingRow& row);
    QWidget* detailCommandCell(TableView* tableView, const SettingRow& row);

    // Stores `value` through the row's binding; the value as stored.
    static double store(const SettingRow& row, double value);
    // Runs the reaction of the row at `index` with `value`.
    void react(int index, double value);

    QSize contentSize_;
    std::optional<std::vector<SettingRow>> rows_;
    QPointer<ScrollView> scrollView_;
    QPointer<TableView> tableView_;
};
