/*
 * Lays out a title and a combo box and passes the user's picks to a single callback. It listens to
 * activated, which Qt emits for user choices only, so refilling the list in setItems() does not
 * call back.
 */
#include "ui/SheetTableViewCell.h"

#include <QHBoxLayout>

SheetTableViewCell::SheetTableViewCell(QWidget* parent)
    : TableViewCell(parent), titleLabel_(new TextField(this)), popUpButton_(new QComboBox(this)) {
    popUpButton_->setMinimumWidth(160);
    popUpButton_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    popUpButton_->setMinimumContentsLength(12);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 4, 12, 4);
    layout->setSpacing(8);
    layout->addWidget(titleLabel_);
    layout->addStretch(1);
    layout->addWidget(popUpButton_);
    connect(popUpButton_, &QComboBox::activated, this, [this] { onClickButton(); });
}

void SheetTableViewCell::setItems(const QStringList& titles, const std::optional<QString>& selectedTitle) {
    popUpButton_->clear();
    popUpButton_->addItems(titles);
    if (selectedTitle) {
        // The match is exact, and the first of equal titles wins; an unknown title leaves the
        // first item selected.
        const int index = popUpButton_->findText(*selectedTitle, Qt::MatchExactly);
        if (index >= 0) popUpButton_->setCurrentIndex(index);
    }
}

void SheetTableViewCell::onClickButton() {
    if (onClickButtonCallBack_) {
        // The callback may reload the table and so replace the stored function while it runs; the
        // copy keeps it alive.
        auto callBack = onClickButtonCallBack_;
        callBack(popUpButton_->currentIndex());
    }
}
