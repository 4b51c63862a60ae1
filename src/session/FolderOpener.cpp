/*
 * Lists the requested urls on a worker, one request at a time. open() queues a request and
 * startNext() takes the front one; its result handler reports what was found and calls startNext()
 * again, until the queue is empty and busyChanged(false) goes out.
 */
#include "session/FolderOpener.h"

#include <QStringList>
#include <cstdio>

#include "files/MediaCollector.h"
#include "support/Background.h"
#include "support/Diagnostic.h"
#include "support/LogCategories.h"

namespace {

struct Found {
    FileList files;
    QList<Error> refused;
};

}  // namespace

FolderOpener::FolderOpener(QObject* parent) : QObject(parent) {}

void FolderOpener::open(const QList<QUrl>& urls) {
    if (urls.isEmpty()) {
        return;
    }
    // Read before the push: busy() counts pending_, so afterwards it would be true even for the
    // first request and busyChanged(true) would never be sent.
    const bool wasBusy = busy();
    pending_.push_back(urls);
    if (!wasBusy) {
        emit busyChanged(true);
    }
    startNext();
}

void FolderOpener::startNext() {
    if (running_) {
        return;
    }
    if (pending_.empty()) {
        emit busyChanged(false);
        return;
    }
    running_ = true;
    QList<QUrl> urls = std::move(pending_.front());
    pending_.pop_front();
    Background::run(
        this,
        [urls = std::move(urls)] {
            MediaCollector::Collected collected = MediaCollector::collect(urls);
            return Found{MediaCollector::files(collected.videos), std::move(collected.refused)};
        },
        [this](const Found& found) {
            running_ = false;
            for (const Error& error : found.refused) {
                writeDiagnostic(lcSession(), QStringLiteral("tovalu: ") + error.description());
            }
            // A request can give both signals: files that were taken are still delivered when
            // others were refused.
            if (!found.refused.isEmpty()) {
                emit refused(found.refused.front());
            }
            if (!found.files.empty()) {
                emit filesFound(found.files);
            }
            startNext();
        });
}
