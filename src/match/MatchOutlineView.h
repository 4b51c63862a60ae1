#pragma once

#include <QTreeView>

#include "match/MatchItem.h"

class MatchItemModel;
class MatchsCellDelegate;

// The list of the match and search panels: rows of MatchItem drawn by MatchsCell, anime
// rows expandable to their episodes.
class MatchOutlineView : public QTreeView {
    Q_OBJECT
public:
    explicit MatchOutlineView(QWidget* parent = nullptr);

    MatchItemModel* itemModel() const { return model_; }
    MatchsCellDelegate* cellDelegate() const { return cellDelegate_; }

    // Shows these rows instead of the present ones.
    void reloadData(const MatchItemList& rows);
    // The selected row; null when none is.
    MatchItemRef selectedItem() const;
    // Where a row is, for the model's index of it; invalid when it is not shown.
    QModelIndex indexOfItem(const MatchItem* item) const;

signals:
    // Return or Enter on a selected row that has no children (an anime row opens or closes).
    void returnPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    MatchItemModel* model_;
    MatchsCellDelegate* cellDelegate_;
};
