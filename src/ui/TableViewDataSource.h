#pragma once

class TableView;

// What a table asks about its contents. Held weakly by the table (see WeakDelegate).
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfRowsInTableView(TableView* tableView) = 0;
};
