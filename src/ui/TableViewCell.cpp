/*
 * Stores the cell's identifier through TableView's static helpers, so cells and plain widgets keep
 * it in the same place.
 */
#include "ui/TableViewCell.h"

#include "ui/TableView.h"

TableViewCell::TableViewCell(QWidget* parent) : BaseView(parent) {}

QString TableViewCell::identifier() const {
    return TableView::identifierOf(this);
}

void TableViewCell::setIdentifier(const QString& identifier) {
    TableView::setIdentifier(this, identifier);
}
