/*
 * Stacks two labels in a vertical layout; both end long text with an ellipsis, so a narrow row
 * shortens them.
 */
#include "ui/TitleDetailTableViewCell.h"

#include <QVBoxLayout>

#include "ui/Appearance.h"

TitleDetailTableViewCell::TitleDetailTableViewCell(QWidget* parent)
    : TableViewCell(parent), titleLabel_(new TextField(this)), subtitleLabel_(new TextField(this)) {
    // Only the title's font is set here; the subtitle keeps TextField's default of 15 pt.
    titleLabel_->setFont(Appearance::systemFont(17));
    subtitleLabel_->setTextColor(QColor(170, 170, 170));
    subtitleLabel_->setProperty("secondary", true);
    titleLabel_->setLineBreakMode(TextField::LineBreakMode::truncateTail);
    subtitleLabel_->setLineBreakMode(TextField::LineBreakMode::truncateTail);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 8, 14, 8);
    layout->setSpacing(4);
    layout->addWidget(titleLabel_);
    layout->addWidget(subtitleLabel_);
}
