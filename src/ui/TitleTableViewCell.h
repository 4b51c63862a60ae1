/*
 * Hands callers the label itself, so they set its text, font and colour directly.
 */
#pragma once

#include "ui/TableViewCell.h"
#include "ui/TextField.h"

// A row with one label.
class TitleTableViewCell : public TableViewCell {
    Q_OBJECT
public:
    explicit TitleTableViewCell(QWidget* parent = nullptr);

    TextField* label() const { return label_; }

private:
    TextField* label_;
};
