/*
 * Fills the row with a single label that ends in an ellipsis when its text is too long.
 */
#include "ui/TitleTableViewCell.h"

#include <QHBoxLayout>

TitleTableViewCell::TitleTableViewCell(QWidget* parent) : TableViewCell(parent), label_(new TextField(this)) {
    label_->setLineBreakMode(TextField::LineBreakMode::truncateTail);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 2, 12, 2);
    layout->addWidget(label_);
}
