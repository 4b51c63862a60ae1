/*
 * Stacks a list and a message page so that one of them shows at a time, with a note line below
 * that is independent of which is on top. showMessage and showList switch the stack, and the
 * current page is the only record of the state: isShowingMessage, headline and advice all read it.
 * The note changes only through setNote, so it survives a switch.
 */
#include "ui/ListMessageView.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

QLabel* wrappedLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    // Keeps text that happens to contain markup from being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    // The user may want to copy an error's wording into a search or a report.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

ListMessageView::ListMessageView(QWidget* list, QWidget* parent)
    : QWidget(parent),
      list_(list),
      messagePage_(new QWidget(this)),
      headline_(wrappedLabel(messagePage_)),
      advice_(wrappedLabel(messagePage_)),
      note_(wrappedLabel(this)),
      stack_(new QStackedLayout) {
    QFont bigger = headline_->font();
    bigger.setPointSizeF(bigger.pointSizeF() * 1.15);
    bigger.setBold(true);
    headline_->setFont(bigger);
    advice_->setForegroundRole(QPalette::PlaceholderText);

    auto* page = new QVBoxLayout(messagePage_);
    page->setContentsMargins(24, 16, 24, 16);
    page->setSpacing(8);
    page->addStretch(1);
    page->addWidget(headline_);
    page->addWidget(advice_);
    // Twice the stretch below as above puts the text a third of the way down the spare height.
    page->addStretch(2);
    // The page looks like the empty list it stands for.
    messagePage_->setAutoFillBackground(true);
    messagePage_->setBackgroundRole(QPalette::Base);

    note_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette warning = note_->palette();
    warning.setColor(QPalette::WindowText, QColor(0xb0, 0x30, 0x20));
    note_->setPalette(warning);
    note_->hide();

    // Without a list the message page is the stack's only page, so showList changes nothing and
    // isShowingMessage is true from the start.
    if (list_) {
        list_->setParent(this);
        stack_->addWidget(list_);
    }
    stack_->addWidget(messagePage_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addLayout(stack_, 1);
    column->addWidget(note_);
    showList();
}

void ListMessageView::showMessage(const QString& headline, const QString& advice) {
    headline_->setText(headline);
    headline_->setVisible(!headline.isEmpty());
    advice_->setText(advice);
    // A hidden label takes no room in the page's layout, so empty advice leaves no gap.
    advice_->setVisible(!advice.isEmpty());
    stack_->setCurrentWidget(messagePage_);
}

void ListMessageView::showList() {
    if (list_) {
        stack_->setCurrentWidget(list_);
    }
}

bool ListMessageView::isShowingMessage() const {
    return stack_->currentWidget() == messagePage_;
}

QString ListMessageView::headline() const {
    // The label keeps its old text after showList, hence the check before returning it.
    return isShowingMessage() ? headline_->text() : QString();
}

QString ListMessageView::advice() const {
    return isShowingMessage() ? advice_->text() : QString();
}

void ListMessageView::setNote(const QString& text) {
    note_->setText(text);
    note_->setVisible(!text.isEmpty());
}

QString ListMessageView::note() const {
    return note_->text();
}
