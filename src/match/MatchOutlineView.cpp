/*
 * Shows match rows as a single-column tree and turns the keyboard into choices. The view creates
 * its own model and delegate, both parented to it, and reloadData() hands new rows to the model,
 * which resets. Selection is read back as a shared item, so a caller can hold it even after the
 * rows are replaced.
 */
#include "match/MatchOutlineView.h"

#include <QHeaderView>
#include <QKeyEvent>

#include "match/MatchItemModel.h"
#include "match/MatchsCellDelegate.h"

MatchOutlineView::MatchOutlineView(QWidget* parent)
    : QTreeView(parent), model_(new MatchItemModel(this)), cellDelegate_(new MatchsCellDelegate(this)) {
    setModel(model_);
    setItemDelegate(cellDelegate_);
    setHeaderHidden(true);
    // Lets the tree measure one row and reuse its height, which holds only while the delegate
    // gives every row the same height.
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);
    setAllColumnsShowFocus(true);
    setMouseTracking(true);
    header()->setStretchLastSection(true);
}

void MatchOutlineView::reloadData(const MatchItemList& rows) {
    model_->setRows(rows);
}

MatchItemRef MatchOutlineView::selectedItem() const {
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    if (selected.isEmpty()) {
        return nullptr;
    }
    return model_->itemAt(selected.first());
}

// Compares addresses, so an equal row built from a later answer is not found. Only the top level
// and its direct children are searched.
QModelIndex MatchOutlineView::indexOfItem(const MatchItem* item) const {
    if (!item) {
        return {};
    }
    // Lists are short: a walk over the rows and their children is enough.
    for (int row = 0; row < model_->rowCount(); ++row) {
        const QModelIndex top = model_->index(row, 0);
        if (model_->itemAt(top).get() == item) {
            return top;
        }
        for (int child = 0; child < model_->rowCount(top); ++child) {
            const QModelIndex index = model_->index(child, 0, top);
            if (model_->itemAt(index).get() == item) {
                return index;
            }
        }
    }
    return {};
}

void MatchOutlineView::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QTreeView::keyPressEvent(event);
        return;
    }
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    if (selected.isEmpty()) {
        // With nothing selected the key is passed on to the parent widget.
        event->ignore();
        return;
    }
    event->accept();
    // A row with children toggles open or closed; a leaf, or an anime without episodes, reports
    // the key press instead.
    if (model_->hasChildren(selected.first())) {
        setExpanded(selected.first(), !isExpanded(selected.first()));
    } else {
        emit returnPressed();
    }
}
