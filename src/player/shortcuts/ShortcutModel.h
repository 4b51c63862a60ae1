#pragma once

#include <QAbstractTableModel>
#include <QPointer>

#include "session/Binding.h"

class ActionTable;

// The rows of the 快捷键 panel: every action of the table with its group and its two binding
// slots (the second also shows any default beyond two). A binding another action has too is
// shown in red with the other action named, until one of them is changed.
class ShortcutModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { group, action, first, second, columnCount_ };

    explicit ShortcutModel(ActionTable* actions, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The action of a row; empty outside the rows.
    QString actionAt(int row) const;
    int rowOf(const QString& id) const;
    // The bindings a slot column shows (the second slot: all after the first).
    QList<Binding> bindingsAt(int row, int column) const;
    // Whether any binding is on two actions.
    bool hasConflicts() const;

private:
    QPointer<ActionTable> actions_;
};
