#pragma once

#include "ui/BaseView.h"

// Base of the table row views built in code. A table that recycles a cell calls
// prepareForReuse before handing it out again.
class TableViewCell : public BaseView {
    Q_OBJECT
public:
    explicit TableViewCell(QWidget* parent = nullptr);

    // The identifier the cell was made or dequeued under; empty for cells made outside a table.
    QString identifier() const;
    void setIdentifier(const QString& identifier);

    virtual void prepareForReuse() {}
};
