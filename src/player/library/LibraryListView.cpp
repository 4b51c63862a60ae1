/*
 * A list view that keeps its navigation and typing keys from shortcuts and turns some of them into
 * signals for the screen around it. A key first arrives as a shortcut override, which event
 * claims, and then as a key press, which keyPressEvent answers or leaves to QListView.
 */
#include "player/library/LibraryListView.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

namespace {

bool isListKey(const QKeyEvent* key) {
    switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Menu:
            return true;
        default:
            break;
    }
    // Typing searches the titles (a space included: titles have them).
    return !key->text().isEmpty() && key->text().at(0).isPrint() &&
           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

}  // namespace

LibraryListView::LibraryListView(QWidget* parent) : QListView(parent) {
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
}

bool LibraryListView::event(QEvent* event) {
    // Accepting the override makes Qt deliver the key as an ordinary press instead of firing the
    // shortcut bound to it.
    if (event->type() == QEvent::ShortcutOverride && isListKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QListView::event(event);
}

void LibraryListView::keyPressEvent(QKeyEvent* event) {
    // In a left-to-right list Left and Right move between the items, so they become signals only
    // in a vertical one.
    const bool horizontal = flow() == QListView::LeftToRight;
    if (!horizontal && event->key() == Qt::Key_Left) {
        emit leftPressed();
        return;
    }
    if (!horizontal && event->key() == Qt::Key_Right) {
        emit rightPressed();
        return;
    }
    if (event->key() == Qt::Key_Menu) {
        emit contextMenuAsked(currentIndex(), viewport()->mapToGlobal(visualRect(currentIndex()).center()));
        return;
    }
    QListView::keyPressEvent(event);
}

void LibraryListView::contextMenuEvent(QContextMenuEvent* event) {
    // A menu asked for by keyboard has no clicked item, so the current one is taken. A right click
    // on empty space finds none and sends nothing.
    const QModelIndex index =
        event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    if (index.isValid()) {
        setCurrentIndex(index);
        emit contextMenuAsked(index, event->globalPos());
    }
}
