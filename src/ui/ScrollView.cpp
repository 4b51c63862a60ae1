/*
 * Resizes a scroll area along with its parent when no layout places it. An event filter on the
 * parent turns each parent resize into the same change of this widget's size, and the filter moves
 * along when the parent changes.
 */
#include "ui/ScrollView.h"

#include <QEvent>
#include <QLayout>
#include <QResizeEvent>

ScrollView::ScrollView(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Events sent while the base class is being constructed do not reach the event override, so
    // the first parent is picked up here.
    watchParent();
}

ScrollView::ScrollView(QWidget* documentView, QWidget* parent) : ScrollView(parent) {
    setDocumentView(documentView);
}

void ScrollView::setDocumentView(QWidget* view) {
    // QScrollArea takes ownership of the view and deletes the one it held before.
    setWidget(view);
}

void ScrollView::watchParent() {
    if (watchedParent_ == parentWidget()) return;
    if (watchedParent_) watchedParent_->removeEventFilter(this);
    watchedParent_ = parentWidget();
    if (watchedParent_) watchedParent_->installEventFilter(this);
}

bool ScrollView::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) watchParent();
    return QScrollArea::event(event);
}

bool ScrollView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedParent_ && event->type() == QEvent::Resize) {
        QLayout* layout = watchedParent_->layout();
        const bool laidOut = layout && layout->indexOf(this) >= 0;
        auto* resize = static_cast<QResizeEvent*>(event);
        // A first resize may carry no valid old size, which gives no difference to apply. When the
        // parent grows from 800x600 to 900x650, a 300x200 frame becomes 400x250 with its top left
        // corner unmoved.
        if (!laidOut && resize->oldSize().isValid()) {
            const QSize delta = resize->size() - resize->oldSize();
            QRect frame = geometry();
            frame.setSize(
                QSize(qMax(0, frame.width() + delta.width()), qMax(0, frame.height() + delta.height())));
            setGeometry(frame);
        }
    }
    return QScrollArea::eventFilter(watched, event);
}
