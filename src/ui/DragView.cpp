/*
 * Accepts drags that carry local files and passes their URLs to dragUrlsCallBack. Drags over this
 * view reach the drag handlers directly; those over a host given to takeDropsOf() come through
 * eventFilter() into the same handlers, so both follow the same rules.
 */
#include "ui/DragView.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

#include "files/MediaCollector.h"

namespace {

// Keeps the order of the drop and leaves out URLs that are not local files: a file and a web link
// give one entry. Missing data gives an empty list.
QList<QUrl> fileUrls(const QMimeData* mime) {
    QList<QUrl> urls;
    if (!mime || !mime->hasUrls()) {
        return urls;
    }
    const QList<QUrl> all = mime->urls();
    for (const QUrl& url : all) {
        if (url.isLocalFile()) {
            urls.append(url);
        }
    }
    return urls;
}

}  // namespace

DragView::DragView(QWidget* parent) : QWidget(parent) {
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
}

QList<QUrl> DragView::videosFromDrop(const QList<QUrl>& urls) {
    return MediaCollector::collect(urls).videos;
}

void DragView::takeDropsOf(QWidget* host) {
    if (!host) {
        return;
    }
    host->setAcceptDrops(true);
    host->installEventFilter(this);
}

bool DragView::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
            dragEnterEvent(static_cast<QDragEnterEvent*>(event));
            // The handler has already accepted or ignored the event; returning true keeps the host
            // from handling it as well.
            return true;
        case QEvent::DragMove:
            dragMoveEvent(static_cast<QDragMoveEvent*>(event));
            return true;
        case QEvent::Drop:
            dropEvent(static_cast<QDropEvent*>(event));
            return true;
        default:
            return QWidget::eventFilter(watched, event);
    }
}

// Only drags that carry file URLs are taken, like a drop target registered for file URLs.
void DragView::dragEnterEvent(QDragEnterEvent* event) {
    if (fileUrls(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DragView::dragMoveEvent(QDragMoveEvent* event) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DragView::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = fileUrls(event->mimeData());
    // Reporting a copy tells the drag's source to keep its files; a move could lead it to delete
    // them.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (urls.isEmpty() || !dragUrlsCallBack) {
        return;
    }
    // A copy, so that a callback that replaces itself does not end its own call.
    const auto callBack = dragUrlsCallBack;
    callBack(urls);
}
