#pragma once

#include <QList>
#include <QObject>
#include <QUrl>
#include <deque>

#include "files/File.h"
#include "support/Error.h"

// Turns named files and folders (a drop, a command line, a hand-over) into the videos they
// open, on a worker: a folder of tens of thousands of files is listed while the window goes on.
// Requests are answered one at a time in the order they came, so a later drop never jumps an
// earlier one. Whoever shows it follows busyChanged (a listing may take a while) and refused
// (a named file that cannot be taken: a FIFO, a socket…).
class FolderOpener final : public QObject {
    Q_OBJECT

public:
    explicit FolderOpener(QObject* parent = nullptr);

    void open(const QList<QUrl>& urls);
    // A request is being listed or waits for its turn.
    bool busy() const { return running_ || !pending_.empty(); }

signals:
    // The videos of one request, in its order (never empty).
    void filesFound(const FileList& files);
    // The first named file of a request that could not be taken (each is logged).
    void refused(const Error& error);
    void busyChanged(bool busy);

private:
    void startNext();

    std::deque<QList<QUrl>> pending_;
    bool running_ = false;
};
