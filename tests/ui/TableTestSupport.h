#pragma once

#include <functional>

class TableView;

// Driving a TableView as the pointer would, for the tests of the panels built on it.
namespace tabletest {

// Runs the event loop until `condition` holds or `ms` pass; whether it held.
bool waitUntil(const std::function<bool()>& condition, int ms = 10000);

// Clicks, double-clicks a row of the table as the pointer would.
void clickRow(TableView* table, int row);
void doubleClickRow(TableView* table, int row);
// Opens the table's context menu over a row (the row becomes the clicked row) and closes it.
void openContextMenuAt(TableView* table, int row);

}  // namespace tabletest
