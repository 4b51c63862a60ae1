/*
 * Shows one widget per row, asking the data source for the count and the delegate for heights and
 * views. A reload moves the current row views into a pool, drops the rows, and builds new ones
 * while the delegate draws recycled views from that pool; what remains there is deleted. Batched
 * updates postpone this to the outermost endUpdates. Mouse handlers record the clicked row before
 * running actions. Drags carry one data item per row, and drops are turned into a row and an
 * operation that the delegate validates and then carries out.
 */
#include "ui/TableView.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/TableViewCell.h"

double TableViewDelegate::tableViewHeightOfRow(TableView*, int) {
    return TableView::kDefaultRowHeight;
}
QMimeData* TableViewDelegate::tableViewPasteboardWriterForRow(TableView*, int) {
    return nullptr;
}
bool TableViewDelegate::tableViewValidateDrop(TableView*, const QList<const QMimeData*>&, int,
                                              DropOperation) {
    return false;
}
bool TableViewDelegate::tableViewAcceptDrop(TableView*, const QList<const QMimeData*>&, int, DropOperation) {
    return false;
}

namespace {

const char* const kIdentifierProperty = "tovalu_identifier";

// The data of a row drag: one item per dragged row. The formats of the first item are copied
// onto the drag itself so that other widgets see something familiar.
class TableDragData : public QMimeData {
public:
    // The drag data owns its items, so pointers taken from it die with it.
    ~TableDragData() override { qDeleteAll(items); }
    QList<QMimeData*> items;
};

// Holds a row view inside the table; the table deletes these holders with its rows, while the
// row views themselves are taken out first for reuse.
QWidget* rowHolder(QWidget* view) {
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The layout makes the holder the view's parent, so a view that is to survive must be moved
    // elsewhere before the holder is deleted.
    layout->addWidget(view);
    view->show();
    return holder;
}

}  // namespace

TableView::TableView(QWidget* parent) : QTableWidget(parent), poolHolder_(new QWidget(this)) {
    // A hidden child of the table: reclaimed views parented to it stay out of sight and still have
    // an owner.
    poolHolder_->hide();
    setColumnCount(1);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    setShowGrid(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setWordWrap(false);
}

TableView::~TableView() = default;

QString TableView::identifierOf(const QWidget* view) {
    return view ? view->property(kIdentifierProperty).toString() : QString();
}

void TableView::setIdentifier(QWidget* view, const QString& identifier) {
    // An invalid QVariant removes the dynamic property, so an empty identifier leaves the view as
    // if it had never been given one.
    if (view)
        view->setProperty(kIdentifierProperty, identifier.isEmpty() ? QVariant() : QVariant(identifier));
}

void TableView::registerCellFactory(const QString& identifier, CellFactory factory) {
    if (identifier.isEmpty() || !factory) return;
    registry_.insert(identifier, std::move(factory));
}

// Tries the pool first and falls back to the registered factory. The result has been taken out of
// the pool, so the sweep at the end of reloadData does not touch it.
QWidget* TableView::makeViewWithIdentifier(const QString& identifier) {
    while (true) {
        auto it = reusePool_.find(identifier);
        if (it == reusePool_.end()) break;
        QPointer<QWidget> view = it.value();
        reusePool_.erase(it);
        // The pool holds QPointers, which turn null if a view is destroyed while waiting; such an
        // entry is dropped and the next one tried.
        if (!view) continue;
        // Leaving the pool holder hands the view to the caller, who must give it a new parent or
        // delete it.
        view->setParent(nullptr);
        if (auto* cell = qobject_cast<TableViewCell*>(view)) cell->prepareForReuse();
        return view;
    }
    auto factory = registry_.constFind(identifier);
    if (factory == registry_.constEnd()) return nullptr;
    QWidget* view = (*factory)();
    if (view) setIdentifier(view, identifier);
    return view;
}

QWidget* TableView::viewAtRow(int row) const {
    QWidget* holder = cellWidget(row, 0);
    // A holder whose view has been moved out has an empty layout, so the row then counts as having
    // no view.
    if (!holder || !holder->layout() || holder->layout()->count() == 0) return nullptr;
    return holder->layout()->itemAt(0)->widget();
}

void TableView::reclaimRowViews() {
    for (int row = 0; row < rowCount(); ++row) {
        QWidget* view = viewAtRow(row);
        if (!view) continue;
        // Changing the parent also takes the view out of its holder's layout, which saves it from
        // being deleted with the row.
        view->setParent(poolHolder_);
        const QString identifier = identifierOf(view);
        // Only a view whose identifier is registered can be asked for again, so the others are not
        // pooled.
        if (!identifier.isEmpty() && registry_.contains(identifier))
            reusePool_.insert(identifier, view);
        else
            view->deleteLater();  // it may be the sender of the signal that asked for the reload
    }
}

void TableView::loadRow(int row) {
    TableViewDelegate* delegate = delegate_.get();
    const double height = delegate ? delegate->tableViewHeightOfRow(this, row) : kDefaultRowHeight;
    // Rounds to whole pixels with a floor of 1: 30.5 becomes 31, and 0 becomes 1.
    setRowHeight(row, qMax(1, qRound(height)));
    QWidget* view = delegate ? delegate->tableViewViewForRow(this, row) : nullptr;
    if (view) setCellWidget(row, 0, rowHolder(view));
}

void TableView::reloadData() {
    // Inside a batch a reload is only noted, so several changes cost one rebuild in endUpdates.
    if (updateDepth_ > 0) {
        updatePending_ = true;
        return;
    }
    // The selection is remembered by row number, not by content: row 4 is selected again if at
    // least five rows remain, whatever it now shows.
    const int selected = selectedRow();
    // Must come before the rows are cleared, since clearing them deletes the holders with whatever
    // they still contain.
    reclaimRowViews();
    clearContents();
    setRowCount(0);
    TableViewDataSource* dataSource = dataSource_.get();
    const int rows = dataSource ? qMax(0, dataSource->numberOfRowsInTableView(this)) : 0;
    setRowCount(rows);
    for (int row = 0; row < rows; ++row) loadRow(row);
    if (selected >= 0 && selected < rows) selectRow(selected);
    // Place the row views now rather than at the next layout pass, so that they are where
    // their rows are as soon as this returns.
    doItemsLayout();
    // Views left in the pool were not asked for again.
    for (const QPointer<QWidget>& view : std::as_const(reusePool_)) {
        // Deletion waits for the event loop because one of these views may have a signal handler
        // still running.
        if (view) view->deleteLater();
    }
    reusePool_.clear();
}

int TableView::selectedRow() const {
    if (!selectionModel()) return -1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TableView::beginUpdates() {
    ++updateDepth_;
}

void TableView::endUpdates() {
    // An end without a matching begin is ignored, which keeps the depth from going negative.
    if (updateDepth_ == 0) return;
    // Only the outermost end rebuilds: after two begins, the first end takes the depth from 2 to 1
    // and stops there.
    if (--updateDepth_ == 0 && updatePending_) {
        updatePending_ = false;
        reloadData();
    }
}

// The indexes are not used, as every row is rebuilt from the data source; it must therefore
// already hold the new contents when this is called. The same goes for removal.
void TableView::insertRowsAtIndexes(const QList<int>&) {
    reloadData();
}

void TableView::removeRowsAtIndexes(const QList<int>&) {
    reloadData();
}

void TableView::mousePressEvent(QMouseEvent* event) {
    // Set before the base class changes the selection, so selection handlers already see the new
    // row. It is -1 outside the rows.
    clickedRow_ = rowAt(event->position().toPoint().y());
    pressedRow_ = event->button() == Qt::LeftButton ? clickedRow_ : -1;
    QTableWidget::mousePressEvent(event);
}

void TableView::mouseReleaseEvent(QMouseEvent* event) {
    // Taken and cleared first, so each press can lead to at most one click action, even if a
    // handler run by the base class starts something else.
    const int pressed = pressedRow_;
    pressedRow_ = -1;
    QTableWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || pressed < 0 || !clickAction_) return;
    if (rowAt(event->position().toPoint().y()) != pressed) return;
    auto action = clickAction_;  // the action may replace it or close the table
    action(this, pressed);
}

void TableView::mouseDoubleClickEvent(QMouseEvent* event) {
    clickedRow_ = rowAt(event->position().toPoint().y());
    // Qt sends press, release, double click, release; with no pressed row, that last release does
    // not run the click action.
    pressedRow_ = -1;
    QTableWidget::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton) return;
    // The signal goes out before the action, and both also run for a double click outside the
    // rows, where the row is -1.
    emit doubleClickedRow(clickedRow_);
    if (doubleAction_) {
        auto action = doubleAction_;
        action(this);
    }
}

void TableView::contextMenuEvent(QContextMenuEvent* event) {
    clickedRow_ = rowAt(event->pos().y());
    if (!menu_) {
        // Without a menu the event is passed on, so a parent widget can show its own.
        event->ignore();
        return;
    }
    menu_->popup(event->globalPos());
    event->accept();
}

void TableView::registerForDraggedTypes(const QStringList& types) {
    draggedTypes_ = types;
    // An empty list switches off dragging rows out as well as dropping.
    const bool enabled = !types.isEmpty();
    setDragEnabled(enabled);
    setAcceptDrops(enabled);
    viewport()->setAcceptDrops(enabled);
    setDragDropMode(enabled ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
    setDropIndicatorShown(false);  // drawn by the table itself
}

QMimeData* TableView::pasteboardDataForRows(const QList<int>& rows) {
    TableViewDelegate* delegate = delegate_.get();
    if (!delegate) return nullptr;
    QList<int> sorted = rows;
    // Selection order can be arbitrary; sorting makes rows 5 and 2 travel as 2, 5, and decides
    // whose formats are copied onto the drag.
    std::sort(sorted.begin(), sorted.end());
    auto* data = new TableDragData;
    for (int row : sorted) {
        if (QMimeData* item = delegate->tableViewPasteboardWriterForRow(this, row)) data->items.append(item);
    }
    // With every row refused there is nothing to drag, and the null result makes startDrag give
    // up.
    if (data->items.isEmpty()) {
        delete data;
        return nullptr;
    }
    const QMimeData* first = data->items.first();
    for (const QString& format : first->formats()) data->setData(format, first->data(format));
    return data;
}

QList<const QMimeData*> TableView::draggedItems(const QMimeData* data) {
    QList<const QMimeData*> items;
    if (!data) return items;
    // Data not built by pasteboardDataForRows has no per-row items and counts as a single item.
    // The returned pointers are borrowed from the data.
    if (auto* rowData = dynamic_cast<const TableDragData*>(data)) {
        for (const QMimeData* item : rowData->items) items.append(item);
    } else {
        items.append(data);
    }
    return items;
}

std::pair<int, TableView::DropOperation> TableView::dropTargetAt(const QPoint& position) const {
    const int row = rowAt(position.y());
    // Outside the rows, a position above the first gives row 0 and others give the row count, so
    // an empty table gives 0 too.
    if (row < 0) {
        const bool beforeAll = rowCount() > 0 && position.y() < rowViewportPosition(0);
        return {beforeAll ? 0 : rowCount(), DropOperation::above};
    }
    const int top = rowViewportPosition(row);
    const int height = rowHeight(row);
    const int y = position.y() - top;
    // The outer quarters mean between rows and the middle means on the row. For a height of 30 the
    // quarter is 7: y 0 to 6 is above this row, 7 to 22 on it, and 23 to 29 above the next.
    if (y < height / 4) return {row, DropOperation::above};
    if (y >= height - height / 4) return {row + 1, DropOperation::above};
    return {row, DropOperation::on};
}

bool TableView::offersRegisteredType(const QMimeData* data) const {
    for (const QMimeData* item : draggedItems(data)) {
        for (const QString& type : draggedTypes_) {
            if (item->hasFormat(type)) return true;
        }
    }
    return false;
}

void TableView::startDrag(Qt::DropActions) {
    // A drag is not a click, wherever it is released.
    pressedRow_ = -1;
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows.append(index.row());
    // A drag can start on a row that is not selectable, so the clicked row stands in for an empty
    // selection.
    if (rows.isEmpty() && clickedRow_ >= 0) rows.append(clickedRow_);
    QMimeData* data = pasteboardDataForRows(rows);
    if (!data) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // Data exists only if at least one row was asked for, so rows has a first entry here.
    if (QWidget* view = viewAtRow(rows.first())) drag->setPixmap(view->grab());
    // The resulting action is not looked at: no rows are removed here after a move, which leaves
    // changing the contents to the delegate.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

bool TableView::validateDropAt(const QMimeData* data, const QPoint& position) {
    TableViewDelegate* delegate = delegate_.get();
    if (!delegate || !offersRegisteredType(data)) {
        dropIndicator_.reset();
        viewport()->update();
        return false;
    }
    const auto target = dropTargetAt(position);
    const bool valid = delegate->tableViewValidateDrop(this, draggedItems(data), target.first, target.second);
    // The indicator follows the delegate's answer, so a refused position shows no mark.
    if (valid)
        dropIndicator_ = target;
    else
        dropIndicator_.reset();
    viewport()->update();
    return valid;
}

void TableView::dragEnterEvent(QDragEnterEvent* event) {
    // Only the type is checked on entry; the position is judged on each move, where the delegate
    // is asked.
    if (offersRegisteredType(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TableView::dragMoveEvent(QDragMoveEvent* event) {
    if (validateDropAt(event->mimeData(), event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TableView::dragLeaveEvent(QDragLeaveEvent* event) {
    dropIndicator_.reset();
    viewport()->update();
    event->accept();
}

void TableView::dropEvent(QDropEvent* event) {
    dropIndicator_.reset();
    viewport()->update();
    TableViewDelegate* delegate = delegate_.get();
    const QMimeData* data = event->mimeData();
    if (!delegate || !offersRegisteredType(data)) {
        event->ignore();
        return;
    }
    const auto target = dropTargetAt(event->position().toPoint());
    const auto items = draggedItems(data);
    // Validated again at the release point, so tableViewAcceptDrop is reached only for a target
    // just approved. The base handler is not called, so QTableWidget moves no items itself.
    if (delegate->tableViewValidateDrop(this, items, target.first, target.second) &&
        delegate->tableViewAcceptDrop(this, items, target.first, target.second)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TableView::paintEvent(QPaintEvent* event) {
    // The rows are painted first so that the indicator lies on top of the viewport's contents.
    QTableWidget::paintEvent(event);
    if (!dropIndicator_) return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = palette().color(QPalette::Highlight);
    const auto [row, operation] = *dropIndicator_;
    if (operation == DropOperation::on && row < rowCount()) {
        painter.setPen(QPen(color, 2));
        painter.drawRoundedRect(
            QRectF(1, rowViewportPosition(row) + 1, viewport()->width() - 2, rowHeight(row) - 2), 3, 3);
        return;
    }
    // A row equal to the count means below the last one: with three unscrolled rows of 30, row 3
    // puts the line at 60 + 30 = 90.
    int y = row < rowCount()
                ? rowViewportPosition(row)
                : (rowCount() > 0 ? rowViewportPosition(rowCount() - 1) + rowHeight(rowCount() - 1) : 0);
    // Keeps the line visible at the edges, for example above row 0, where y would be 0.
    y = qBound(1, y, viewport()->height() - 2);
    painter.setPen(QPen(color, 2));
    painter.drawLine(QPointF(4, y), QPointF(viewport()->width() - 4, y));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawEllipse(QPointF(4, y), 3, 3);
}
