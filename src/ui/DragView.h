#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>
#include <functional>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;

// Takes files and folders dropped on the player and hands on their local URLs; the videos
// among them are found off the GUI thread (a dropped folder may hold thousands of files).
class DragView : public QWidget {
    Q_OBJECT

public:
    explicit DragView(QWidget* parent = nullptr);

    // The local file URLs of a drop that carried any, in drop order.
    std::function<void(const QList<QUrl>&)> dragUrlsCallBack;

    // Takes drops on host too: host accepts drops and this view handles them. Drops anywhere
    // over host then arrive here, whatever is stacked over this view (Qt hands a drag to the
    // nearest ancestor that accepts drops).
    void takeDropsOf(QWidget* host);

    // The videos of a drop, in drop order, as MediaCollector::collect finds them: a folder
    // gives the videos it directly holds, sorted by path; other files are kept only when they
    // are videos. Lists folders: not for the GUI thread.
    static QList<QUrl> videosFromDrop(const QList<QUrl>& urls);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
