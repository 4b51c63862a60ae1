#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <deque>

#include "files/File.h"

class HudLoadingView;
class QWidget;

// Turns named files and folders (a drop, a command line, a hand-over) into the videos they
// open, on a worker: a folder of tens of thousands of files is listed while the window goes on.
// Requests are answered one at a time in the order they came, so a later drop never jumps an
// earlier one. A busy indicator shows over the view while a listing takes longer than a
// moment, and a named file that cannot be taken (a FIFO, a socket…) is said there.
class FolderOpener final : public QObject {
    Q_OBJECT

public:
    // How long a listing goes on before the busy indicator shows, milliseconds.
    static constexpr int kIndicatorDelay = 300;

    explicit FolderOpener(QWidget* view);

    void open(const QList<QUrl>& urls);
    // A request is being listed or waits for its turn.
    bool busy() const { return running_ || !pending_.empty(); }

signals:
    // The videos of one request, in its order (never empty).
    void filesFound(const FileList& files);

private:
    void startNext();
    void showIndicator();

    QWidget* view_;
    std::deque<QList<QUrl>> pending_;
    bool running_ = false;
    QTimer indicatorDelay_;
    QPointer<HudLoadingView> indicator_;
};
