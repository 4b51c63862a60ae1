/*
 * Paints list rows by filling one reused widget with each row's item and rendering it into the
 * view's painter. The style first draws the background, then the cell draws its labels on top.
 * Measuring uses the same cell, so both paths must set the font and the item each time and can
 * rely on nothing left from the previous row.
 */
#include "match/MatchsCellDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QPainter>

#include "match/MatchItemModel.h"
#include "match/MatchsCell.h"

MatchsCellDelegate::MatchsCellDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

MatchsCellDelegate::~MatchsCellDelegate() {
    // The cell has no parent widget, so nothing else deletes it.
    delete cell_;
}

MatchsCell* MatchsCellDelegate::cell() const {
    if (!cell_) {
        cell_ = new MatchsCell();
        cell_->setAttribute(Qt::WA_DontShowOnScreen);
        cell_->setAttribute(Qt::WA_TranslucentBackground);
        cell_->setAutoFillBackground(false);
    }
    return cell_;
}

void MatchsCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The view's style draws the selection and hover background only; the cell draws the text.
    opt.text.clear();
    opt.icon = QIcon();
    const QWidget* view = option.widget;
    QStyle* style = view ? view->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, view);

    auto* model = qobject_cast<const MatchItemModel*>(index.model());
    // For any other model, a proxy included, only the background is drawn.
    if (!model) {
        return;
    }
    MatchsCell* cell = this->cell();
    if (view) {
        // Set before the item, because eliding and centring depend on the font's metrics.
        cell->setFont(view->font());
    }
    QPalette palette = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    // The title follows the selection, so it stays readable on the highlight colour.
    palette.setColor(QPalette::WindowText,
                     option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    cell->titleLabel()->setPalette(palette);
    cell->setModel(model->itemAt(index));
    // A size change lays the labels out again, this time for the width of this row.
    cell->resize(option.rect.size());

    painter->save();
    painter->translate(option.rect.topLeft());
    // The painter is already moved to the row's corner, so the cell renders at the origin. Drawing
    // children only leaves out the cell's own background, which would cover the selection.
    cell->render(painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter->restore();
}

QSize MatchsCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    auto* model = qobject_cast<const MatchItemModel*>(index.model());
    MatchsCell* cell = this->cell();
    if (option.widget) {
        cell->setFont(option.widget->font());
    }
    if (!model) {
        // Without match rows there is nothing to fill the cell with, so the base class measures.
        return QStyledItemDelegate::sizeHint(option, index);
    }
    cell->setModel(model->itemAt(index));
    // Every row is as high as a row with a badge, so the list reads evenly.
    return {cell->sizeHint().width(), cell->preferredHeight()};
}
