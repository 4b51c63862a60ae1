#pragma once

#include <QList>

class QMimeData;
class QWidget;
class TableView;

// How a table shows its rows and takes part in row dragging. Held weakly by the table.
class TableViewDelegate {
public:
    enum class DropOperation { on, above };

    virtual ~TableViewDelegate() = default;

    // The view of a row, usually a cell from dequeueReusableCell; the table takes ownership.
    // Null leaves the row empty.
    virtual QWidget* tableViewViewForRow(TableView* tableView, int row) = 0;
    // The row's height in points.
    virtual double tableViewHeightOfRow(TableView* tableView, int row);

    // Dragging rows out: the data of one dragged row (the table takes ownership); null refuses
    // to drag that row. A drag carries one such item per row, in row order.
    virtual QMimeData* tableViewPasteboardWriterForRow(TableView* tableView, int row);
    // Dropping: whether a drop of `items` `on` row `row` or `above` it (row may equal the number
    // of rows: below the last) is allowed, and carrying it out. Only data of the types the table
    // registered for (TableView::registerForDraggedTypes) is offered.
    virtual bool tableViewValidateDrop(TableView* tableView, const QList<const QMimeData*>& items, int row,
                                       DropOperation operation);
    virtual bool tableViewAcceptDrop(TableView* tableView, const QList<const QMimeData*>& items, int row,
                                     DropOperation operation);
};
