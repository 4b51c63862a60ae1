#pragma once

#include <QAbstractTableModel>
#include <QPointer>

class DanmakuSourceList;

// The playing item's danmaku sources as table rows for the "弹幕来源" panel: the switch and
// name, the counts, the offset and the segments (both editable as text), and the state (an
// error, or what the alignment found). Every value is shown on its own, never summed with the
// global offset. Edits go to the list, which makes the union again.
class DanmakuSourceModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { name, count, offset, segments, state, columnCount_ };

    explicit DanmakuSourceModel(DanmakuSourceList* list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    QPointer<DanmakuSourceList> list_;
};
