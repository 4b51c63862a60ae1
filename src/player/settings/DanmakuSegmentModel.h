#pragma once

#include <QAbstractTableModel>
#include <QPointer>

class DanmakuSourceList;

// The segments of one danmaku source as rows of the "弹幕来源" panel's segment editor: from
// which video time on ("12:00") which offset ("−85.0 s") holds, both typed in place. Rows are
// added at a time (the offset in force there, so nothing moves until it is changed), moved to
// another time and removed; every change goes to the list, which keeps the segments ordered
// and makes the union again.
class DanmakuSegmentModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { from, offset, columnCount_ };

    explicit DanmakuSegmentModel(DanmakuSourceList* list, QObject* parent = nullptr);

    // The source whose segments are shown; -1 for none.
    int source() const { return source_; }
    void setSource(int index);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // A segment from videoTime on; the row it took, or -1 without a source.
    int addAt(double videoTime);
    // The row's segment from another time on; the row it took then, or -1.
    int moveTo(int row, double videoTime);
    void remove(int row);

private:
    bool hasSource() const;

    QPointer<DanmakuSourceList> list_;
    int source_ = -1;
};
