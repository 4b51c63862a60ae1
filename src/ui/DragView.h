#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>
#include <functional>

#include "files/File.h"

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;

// Takes files and folders dropped on the player and hands on the videos among them.
class DragView : public QWidget {
    Q_OBJECT

public:
    explicit DragView(QWidget* parent = nullptr);

    std::function<void(const FileList&)> dragFilesCallBack;

    // Takes drops on host too: host accepts drops and this view handles them. Drops anywhere
    // over host then arrive here, whatever is stacked over this view (Qt hands a drag to the
    // nearest ancestor that accepts drops).
    void takeDropsOf(QWidget* host);

    // The videos of a drop, in drop order: a folder gives the videos it directly holds,
    // sorted by path; other files are kept only when they are videos. Whether a URL is a
    // folder is the file system's word, since dropped folders often lack the trailing "/".
    static QList<QUrl> videosFromDrop(const QList<QUrl>& urls);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
