#pragma once

#include "ui/TableViewCell.h"
#include "ui/TextField.h"

// A row with a title and a grey detail line.
class TitleDetailTableViewCell : public TableViewCell {
    Q_OBJECT
public:
    explicit TitleDetailTableViewCell(QWidget* parent = nullptr);

    TextField* titleLabel() const { return titleLabel_; }
    TextField* subtitleLabel() const { return subtitleLabel_; }

private:
    TextField* titleLabel_;
    TextField* subtitleLabel_;
};
