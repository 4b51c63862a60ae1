/*
 * Feeds synthetic mouse and context menu events to a TableView's viewport, the widget that
 * receives pointer input in a Qt scroll area, and waits for conditions while events are processed.
 * Rows are addressed by index and turned into viewport points after scrolling, since visualRect
 * depends on the scroll position.
 */
#include "ui/TableTestSupport.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QTest>

#include "ui/TableView.h"

namespace tabletest {

// The condition is tested before the deadline, so it is checked at least once even with ms at 0,
// and once more after the last batch of events.
bool waitUntil(const std::function<bool()>& condition, int ms) {
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Objects deleted later from outside any event loop (the test's own calls) go here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

namespace {

// Scrolled into view first, as a user would before clicking it.
QPoint rowCentre(TableView* table, int row) {
    const QModelIndex index = table->model()->index(row, 0);
    table->scrollTo(index);
    return table->visualRect(index).center();
}

}  // namespace

void clickRow(TableView* table, int row) {
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowCentre(table, row));
}

void doubleClickRow(TableView* table, int row) {
    const QPoint point = rowCentre(table, row);
    // A real double click arrives as press, release and then the double-click event, so the plain
    // click has to come first.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, point);
}

void openContextMenuAt(TableView* table, int row) {
    // A negative row aims two pixels above the bottom edge, which is empty space only if the rows
    // end before it.
    const QPoint point = row >= 0 ? rowCentre(table, row) : QPoint(5, table->viewport()->height() - 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, table->viewport()->mapToGlobal(point));
    QCoreApplication::sendEvent(table->viewport(), &event);
    // The menu is hidden so that an open popup does not catch the input of later steps; a table
    // may also have no menu.
    if (QMenu* menu = table->menu()) menu->hide();
}

}  // namespace tabletest
