#pragma once

#include <QAbstractItemModel>
#include <QHash>

#include "match/MatchItem.h"

// A tree model over rows of MatchItem: the top level is the given list, the children of
// a row are its items. One column.
class MatchItemModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        TypeDescRole = Qt::UserRole + 1,  // QString, empty when the row has no badge
        EpisodeIdRole,                    // qint64, invalid when the row is no episode
    };

    explicit MatchItemModel(QObject* parent = nullptr);

    // Replaces every row (a model reset).
    void setRows(MatchItemList rows);
    const MatchItemList& rows() const { return rows_; }

    // The row at the index; null for an invalid index.
    MatchItemRef itemAt(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;

private:
    struct Place {
        const MatchItem* parent = nullptr;  // null at the top level
        int row = 0;
        MatchItemRef item;
    };

    const MatchItemList* childrenOf(const MatchItem* item) const;
    void index(const MatchItemList& list, const MatchItem* parent);

    MatchItemList rows_;
    // Where every row of the tree sits, so that parent() needs no search.
    QHash<const MatchItem*, Place> places_;
};
