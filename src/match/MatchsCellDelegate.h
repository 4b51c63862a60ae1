#pragma once

#include <QStyledItemDelegate>

class MatchsCell;

// Draws every row of a MatchItemModel with a MatchsCell, over the view's own selection
// and hover background.
class MatchsCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit MatchsCellDelegate(QObject* parent = nullptr);
    ~MatchsCellDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The cell that draws the rows; it is never shown on screen itself.
    MatchsCell* cell() const;

private:
    mutable MatchsCell* cell_ = nullptr;
};
