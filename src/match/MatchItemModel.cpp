/*
 * Serves a tree of shared, immutable rows to Qt's views. setRows() walks the new rows once and
 * notes for each its parent, its row number and a shared reference in places_; the lookups by
 * index then answer from that table. An index carries only the address of its item, and that
 * address is looked up in places_ before it counts as a row. The rows and the table must therefore
 * change together, inside one model reset.
 */
#include "match/MatchItemModel.h"

MatchItemModel::MatchItemModel(QObject* parent) : QAbstractItemModel(parent) {}

void MatchItemModel::setRows(MatchItemList rows) {
    beginResetModel();
    rows_ = std::move(rows);
    places_.clear();
    // The table has to be complete before the reset ends, because attached views query the model
    // again at that moment.
    index(rows_, nullptr);
    endResetModel();
}

void MatchItemModel::index(const MatchItemList& list, const MatchItem* parent) {
    for (int row = 0; row < list.size(); ++row) {
        const MatchItemRef& item = list.at(row);
        if (!item || places_.contains(item.get())) {
            // A row shown twice would have two parents; the tree keeps its first place.
            continue;
        }
        // Entered before the children are walked, so an item met again further down is already
        // known and skipped.
        places_.insert(item.get(), Place{parent, row, item});
        if (item->items()) {
            index(*item->items(), item.get());
        }
    }
}

const MatchItemList* MatchItemModel::childrenOf(const MatchItem* item) const {
    if (!item) {
        return &rows_;
    }
    return item->items() ? &*item->items() : nullptr;
}

MatchItemRef MatchItemModel::itemAt(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this) {
        return nullptr;
    }
    auto it = places_.constFind(static_cast<const MatchItem*>(index.internalPointer()));
    return it == places_.constEnd() ? nullptr : it->item;
}

QModelIndex MatchItemModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) {
        return {};
    }
    const MatchItem* parentItem = nullptr;
    if (parent.isValid()) {
        parentItem = itemAt(parent).get();
        if (!parentItem) {
            return {};
        }
    }
    const MatchItemList* list = childrenOf(parentItem);
    // A row past the end, a leaf parent or a null entry gives an invalid index.
    if (!list || row >= list->size() || !list->at(row)) {
        return {};
    }
    return createIndex(row, column, const_cast<MatchItem*>(list->at(row).get()));
}

QModelIndex MatchItemModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) {
        return {};
    }
    auto it = places_.constFind(static_cast<const MatchItem*>(child.internalPointer()));
    if (it == places_.constEnd() || !it->parent) {
        return {};
    }
    // The index of the parent needs the parent's row among its own siblings, not the child's: for
    // child 2 of top row 1 the result is row 1.
    const Place& parentPlace = places_.value(it->parent);
    return createIndex(parentPlace.row, 0, const_cast<MatchItem*>(it->parent));
}

int MatchItemModel::rowCount(const QModelIndex& parent) const {
    // By Qt's convention for trees only column 0 has children.
    if (parent.column() > 0) {
        return 0;
    }
    const MatchItem* parentItem = nullptr;
    if (parent.isValid()) {
        parentItem = itemAt(parent).get();
        if (!parentItem) {
            return 0;
        }
    }
    const MatchItemList* list = childrenOf(parentItem);
    return list ? static_cast<int>(list->size()) : 0;
}

int MatchItemModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool MatchItemModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return !rows_.isEmpty();
    }
    MatchItemRef item = itemAt(parent);
    // A row whose child list is present but empty counts as a leaf, so it gets no expand arrow.
    return item && item->isExpandable();
}

QVariant MatchItemModel::data(const QModelIndex& index, int role) const {
    MatchItemRef item = itemAt(index);
    if (!item) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return item->title();
        case TypeDescRole:
            return item->typeDesc().value_or(QString());
        case EpisodeIdRole:
            return item->episodeId() ? QVariant::fromValue(*item->episodeId()) : QVariant();
        default:
            return {};
    }
}
