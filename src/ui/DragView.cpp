#include "ui/DragView.h"

#include <sys/stat.h>

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <algorithm>

#include "files/FolderReader.h"
#include "files/LocalFile.h"
#include "files/LocalPath.h"
#include "files/URLFilterType.h"

namespace {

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

// From the path's bytes, which may not be UTF-8 (see LocalPath).
bool isFolder(const QUrl& url) {
    const QByteArray native = LocalPath::toNative(url);
    struct stat st {};
    return !native.isEmpty() && !native.contains('\0') && ::stat(native.constData(), &st) == 0 &&
           S_ISDIR(st.st_mode);
}

}  // namespace

DragView::DragView(QWidget* parent) : QWidget(parent) {
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
}

QList<QUrl> DragView::videosFromDrop(const QList<QUrl>& urls) {
    QList<QUrl> videos;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) {
            continue;
        }
        if (isFolder(url)) {
            auto entries = FolderReader::list(url);
            if (!entries) {
                continue;
            }
            QList<QUrl> folderVideos;
            for (const QUrl& entry : entries.value()) {
                if (isVideoFile(entry)) {
                    folderVideos.append(entry);
                }
            }
            std::stable_sort(folderVideos.begin(), folderVideos.end(),
                             [](const QUrl& a, const QUrl& b) { return a.path() < b.path(); });
            videos.append(folderVideos);
        } else if (isVideoFile(url)) {
            videos.append(url);
        }
    }
    return videos;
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
    const QList<QUrl> videos = videosFromDrop(fileUrls(event->mimeData()));
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (videos.isEmpty() || !dragFilesCallBack) {
        return;
    }
    FileList files;
    files.reserve(videos.size());
    for (const QUrl& url : videos) {
        files.push_back(LocalFile::make(url));
    }
    // A copy, so that a callback that replaces itself does not end its own call.
    const auto callBack = dragFilesCallBack;
    callBack(files);
}
