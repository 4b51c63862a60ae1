/*
 * Lays out a badge and a title by hand, without a layout object. setModel() fills both labels and
 * then places them, and a resize places them again. The title's full text lives in its tooltip,
 * and the visible text is cut from it for the current width, so widening the cell can bring back
 * what was elided.
 */
#include "match/MatchsCell.h"

#include <QLabel>

MatchsCell::MatchsCell(QWidget* parent) : QWidget(parent) {}

QColor MatchsCell::badgeColor() {
    return QColor(20, 180, 9, 255);
}

QLabel* MatchsCell::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = new QLabel(this);
        titleLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        titleLabel_->setTextFormat(Qt::PlainText);
        // Stays hidden until setModel() finds a title to show.
        titleLabel_->hide();
    }
    return titleLabel_;
}

QLabel* MatchsCell::typeLabel() {
    if (!typeLabel_) {
        typeLabel_ = new QLabel(this);
        typeLabel_->setTextFormat(Qt::PlainText);
        typeLabel_->setAlignment(Qt::AlignCenter);
        typeLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        const QColor bg = badgeColor();
        typeLabel_->setStyleSheet(QStringLiteral("QLabel { background-color: rgba(%1, %2, %3, %4);"
                                                 " color: white; border-radius: 3px; padding: 1px 5px; }")
                                      .arg(bg.red())
                                      .arg(bg.green())
                                      .arg(bg.blue())
                                      .arg(bg.alpha()));
        typeLabel_->hide();
    }
    return typeLabel_;
}

void MatchsCell::setModel(MatchItemRef model) {
    model_ = std::move(model);
    const QString type = model_ && model_->typeDesc() ? *model_->typeDesc() : QString();
    const QString title = model_ ? model_->title() : QString();

    QLabel* badge = typeLabel();
    badge->setText(type);
    badge->setVisible(!type.isEmpty());

    QLabel* label = titleLabel();
    label->setToolTip(title);
    label->setVisible(!title.isEmpty());
    // Called directly because new content at an unchanged size causes no resize event.
    layoutLabels();
}

int MatchsCell::preferredHeight() {
    // The badge is measured even when hidden, so rows without one get the same height. A badge 18
    // pixels high gives 18 + 2 * 3 = 24.
    return typeLabel()->sizeHint().height() + 2 * kTopMargin;
}

QSize MatchsCell::sizeHint() const {
    // Creates the badge if needed, so that the next line can use the pointer.
    const_cast<MatchsCell*>(this)->typeLabel();
    // isVisibleTo() asks whether the badge would show if the cell did, which works for a cell that
    // is itself never shown.
    const int badgeWidth = typeLabel_->isVisibleTo(this) ? typeLabel_->sizeHint().width() + kBadgeSpacing : 0;
    // Measures the tooltip, since the label's text may already be shortened. A 40 pixel badge and
    // a 100 pixel title need 40 + 5 + 100 = 145.
    const int titleWidth =
        titleLabel_ ? titleLabel_->fontMetrics().horizontalAdvance(titleLabel_->toolTip()) : 0;
    return {badgeWidth + titleWidth, const_cast<MatchsCell*>(this)->preferredHeight()};
}

void MatchsCell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutLabels();
}

void MatchsCell::layoutLabels() {
    QLabel* badge = typeLabel();
    QLabel* label = titleLabel();
    int x = 0;
    if (!badge->isHidden()) {
        // The badge keeps its natural width; the title gets what is left.
        const QSize size = badge->sizeHint();
        badge->setGeometry(0, kTopMargin, size.width(), size.height());
        x = size.width() + kBadgeSpacing;
    }
    // The title's text is centred on the badge's, whatever the two fonts' line heights.
    const int badgeHeight = badge->sizeHint().height();
    // A badge 20 high and a title font 16 high push the text down by 2; a taller title font gets
    // no negative margin.
    label->setContentsMargins(0, std::max(0, (badgeHeight - label->fontMetrics().height()) / 2), 0, 0);
    // In a cell 200 wide with a 40 pixel badge, x is 45 and the title gets 155. A cell narrower
    // than the badge leaves it 0.
    const int width = std::max(0, this->width() - x);
    label->setGeometry(x, kTopMargin, width, std::max(0, height() - kTopMargin));
    // Long titles end in an ellipsis; the whole title stays in the tooltip.
    label->setText(label->fontMetrics().elidedText(label->toolTip(), Qt::ElideRight, width));
}
