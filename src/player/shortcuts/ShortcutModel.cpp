/*
 * Presents the static action list as a flat table whose binding cells are read live from the
 * ActionTable. Nothing is cached: data() asks bindingsAt() for a slot's bindings and then looks up
 * which other actions share them. Rows stay fixed, so a bindings change needs only a dataChanged
 * over the two slot columns.
 */
#include "player/shortcuts/ShortcutModel.h"

#include <QBrush>
#include <QColor>

#include "session/ActionTable.h"

namespace {

QString joined(const QList<Binding>& bindings) {
    QStringList texts;
    for (const Binding& binding : bindings) {
        texts.append(binding.displayText());
    }
    return texts.join(QStringLiteral(" / "));
}

}  // namespace

ShortcutModel::ShortcutModel(ActionTable* actions, QObject* parent)
    : QAbstractTableModel(parent), actions_(actions) {
    if (actions) {
        // Both slot columns are refreshed in full, since changing one action's binding can start
        // or end a conflict shown in another row.
        connect(actions, &ActionTable::bindingsChanged, this,
                [this] { emit dataChanged(index(0, first), index(rowCount() - 1, second)); });
    }
}

int ShortcutModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(ActionTable::actions().size());
}

int ShortcutModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnCount_;
}

// Row -1, which an invalid index reports, gives an empty name, so callers can pass the current row
// unchecked.
QString ShortcutModel::actionAt(int row) const {
    const auto& all = ActionTable::actions();
    return row >= 0 && row < static_cast<int>(all.size()) ? all[row].name() : QString();
}

int ShortcutModel::rowOf(const QString& id) const {
    const auto& all = ActionTable::actions();
    for (int row = 0; row < static_cast<int>(all.size()); ++row) {
        if (all[row].name() == id) {
            return row;
        }
    }
    return -1;
}

// With bindings A, B and C the first column gets A and the second gets B and C. An action without
// bindings gives an empty list for both, as mid() accepts a start past the end.
QList<Binding> ShortcutModel::bindingsAt(int row, int column) const {
    if (!actions_ || (column != first && column != second)) {
        return {};
    }
    const QList<Binding> all = actions_->bindings().bindings(actionAt(row));
    if (column == first) {
        return all.mid(0, 1);
    }
    return all.mid(1);
}

bool ShortcutModel::hasConflicts() const {
    if (!actions_) {
        return false;
    }
    for (const PlayerAction& action : ActionTable::actions()) {
        if (!actions_->bindings().conflicts(action.name()).isEmpty()) {
            return true;
        }
    }
    return false;
}

QVariant ShortcutModel::data(const QModelIndex& index, int role) const {
    // actions_ becomes null when the table is destroyed; the rows remain, as they come from the
    // static list, but their cells go blank.
    if (!index.isValid() || !actions_) {
        return {};
    }
    const PlayerAction& entry = ActionTable::actions()[index.row()];
    const int column = index.column();
    if (role == Qt::DisplayRole) {
        switch (column) {
            case group:
                return entry.groupText();
            case action:
                return entry.displayText();
            default:
                return joined(bindingsAt(index.row(), column));
        }
    }
    // From here on the roles only mark conflicts, which the group and action columns never show.
    if (column != first && column != second) {
        return {};
    }
    const KeyBindings& bindings = actions_->bindings();
    QStringList others;
    // Each binding in the slot is checked: if B is also on X and C on Y, the second cell's tooltip
    // names both X and Y.
    for (const Binding& binding : bindingsAt(index.row(), column)) {
        for (const QString& other : bindings.actionsFor(binding)) {
            if (other != entry.name()) {
                others.append(ActionTable::find(other)->displayText());
            }
        }
    }
    // An invalid value leaves the view to its default colour and shows no tooltip.
    if (others.isEmpty()) {
        return {};
    }
    if (role == Qt::ForegroundRole) {
        return QBrush(QColor(0xff, 0x6b, 0x6b));
    }
    if (role == Qt::ToolTipRole) {
        return tr("与“%1”冲突").arg(others.join(QStringLiteral("、")));
    }
    return {};
}

QVariant ShortcutModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
        case group:
            return tr("分组");
        case action:
            return tr("操作");
        case first:
            return tr("快捷键");
        case second:
            return tr("备用快捷键");
        default:
            return {};
    }
}
