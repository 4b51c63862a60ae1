/*
 * Presents a list of danmaku sources as table cells and turns cell edits into calls on that list.
 * The model keeps no copy of the data: cells are read from the list when a view asks, with the row
 * number as the index into the list. An edit is parsed, passed on and not announced here; views
 * refresh when the list signals and the constructor's connections turn that into a reset or an
 * update of the state column. The list is held weakly, so once it is destroyed the table has no
 * rows and refuses edits.
 */
#include "player/settings/DanmakuSourceModel.h"

#include <QLocale>

#include "danmaku/DanmakuSource.h"
#include "session/DanmakuSourceList.h"

DanmakuSourceModel::DanmakuSourceModel(DanmakuSourceList* list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {
    // The list changes as a whole (a union made, a source come): the rows are read again.
    connect(list, &DanmakuSourceList::sourcesChanged, this, [this] {
        // Nothing stands between the two calls because the model stores no rows of its own; the
        // pair just makes views drop their cached indexes and ask again.
        beginResetModel();
        endResetModel();
    });
    connect(list, &DanmakuSourceList::alignmentFound, this, [this] {
        // With no rows the last index would be built from row -1 and be invalid, so an empty table
        // emits nothing.
        if (rowCount() > 0) {
            emit dataChanged(index(0, state), index(rowCount() - 1, state));
        }
    });
}

int DanmakuSourceModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() || !list_ ? 0 : list_->count();
}

int DanmakuSourceModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnCount_;
}

QVariant DanmakuSourceModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
        case name:
            return tr("来源");
        case count:
            return tr("条数");
        case offset:
            return tr("偏移");
        case segments:
            return tr("分段");
        case state:
            return tr("状态");
        default:
            return {};
    }
}

// The check box sits in the name column, while offset and segments open a text editor. setData()
// accepts edits for the same three columns, so the two methods have to be changed together.
Qt::ItemFlags DanmakuSourceModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == name) {
        flags |= Qt::ItemIsUserCheckable;
    } else if (index.column() == offset || index.column() == segments) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

QVariant DanmakuSourceModel::data(const QModelIndex& index, int role) const {
    // An index can outlive the row it was made for, for instance after a source is removed, so the
    // row is checked against the current count before the list is indexed.
    if (!list_ || !index.isValid() || index.row() >= list_->count()) {
        return {};
    }
    const auto row = static_cast<size_t>(index.row());
    const DanmakuSource& source = list_->sources()[row];
    const QLocale locale;
    if (role == Qt::CheckStateRole && index.column() == name) {
        return source.enabled ? Qt::Checked : Qt::Unchecked;
    }
    if (role == Qt::ToolTipRole && index.column() == name) {
        return source.location;
    }
    if (role == Qt::ForegroundRole && index.column() == state && source.error) {
        return QColor(0xE0, 0x60, 0x60);
    }
    // The roles that belong to one column are answered above. From here on display and edit share
    // one text, except in the offset column.
    if (role != Qt::DisplayRole && role != Qt::EditRole) {
        return {};
    }
    switch (index.column()) {
        case name:
            // The brackets are the language's own: full-width in Chinese, plain in English.
            return tr("%1（%2）").arg(source.name, DanmakuSource::kindText(source.kind));
        case count: {
            if (source.error) {
                return QStringLiteral("—");
            }
            const auto& shown = list_->shownCounts();
            const auto& filtered = list_->filterCounts();
            // The parts are added one by one: 500 comments with 450 shown and 30 blocked read
            // "500，显示 450，屏蔽 30". Both count vectors may be shorter than the list, hence the range
            // checks, and a disabled source gets no shown part.
            QString text = locale.toString(source.count());
            if (row < shown.size() && source.enabled) {
                text += tr("，显示 %1").arg(locale.toString(shown[row]));
            }
            if (row < filtered.size() && filtered[row].blocked > 0) {
                text += tr("，屏蔽 %1").arg(locale.toString(filtered[row].blocked));
            }
            return text;
        }
        case offset:
            // The editor starts from a bare number with one decimal, so -85 opens as "-85.0"; the
            // display text is formatted separately.
            return role == Qt::EditRole ? QString::number(source.offset, 'f', 1)
                                        : DanmakuSource::offsetText(source.offset);
        case segments:
            return DanmakuSource::segmentsText(source.segments);
        case state: {
            // An error outranks an alignment finding, and a row with neither reads as normal.
            if (source.error) {
                return DanmakuSourceList::sourceErrorText(index.row(), source.error->description());
            }
            const auto& alignments = list_->alignments();
            if (row < alignments.size() && alignments[row]) {
                return tr("自动对齐：%1").arg(alignments[row]->description());
            }
            return tr("正常");
        }
        default:
            return {};
    }
}

bool DanmakuSourceModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!list_ || !index.isValid() || index.row() >= list_->count()) {
        return false;
    }
    if (role == Qt::CheckStateRole && index.column() == name) {
        list_->setEnabled(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    if (role != Qt::EditRole) {
        return false;
    }
    if (index.column() == offset) {
        const std::optional<double> seconds = DanmakuSource::offsetFromText(value.toString());
        // Text that can't be parsed is refused before the list is touched, so the former offset
        // stays.
        if (!seconds) {
            return false;
        }
        list_->setOffset(index.row(), *seconds);
        return true;
    }
    if (index.column() == segments) {
        const auto parsed = DanmakuSource::segmentsFromText(value.toString());
        if (!parsed) {
            return false;
        }
        list_->setSegments(index.row(), *parsed);
        return true;
    }
    return false;
}
