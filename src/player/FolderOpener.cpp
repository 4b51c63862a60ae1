/*
 * Lists the named files and folders on a worker, one request at a time, and emits the videos
 * found. open queues a request and calls startNext, which does nothing while one is running; each
 * result clears running_ and calls it again until the queue is empty. The delay timer and the
 * indicator span the whole run of requests, not a single one.
 */
#include "player/FolderOpener.h"

#include <QStringList>
#include <cstdio>

#include "files/MediaCollector.h"
#include "support/Background.h"
#include "support/Error.h"
#include "ui/Hud.h"

namespace {

struct Found {
    FileList files;
    QList<Error> refused;
};

}  // namespace

FolderOpener::FolderOpener(QWidget* view) : QObject(view), view_(view) {
    indicatorDelay_.setSingleShot(true);
    indicatorDelay_.setInterval(kIndicatorDelay);
    connect(&indicatorDelay_, &QTimer::timeout, this, &FolderOpener::showIndicator);
}

void FolderOpener::open(const QList<QUrl>& urls) {
    if (urls.isEmpty()) {
        return;
    }
    pending_.push_back(urls);
    startNext();
}

void FolderOpener::startNext() {
    if (running_) {
        return;
    }
    if (pending_.empty()) {
        indicatorDelay_.stop();
        if (indicator_) {
            indicator_->dismiss();
        }
        return;
    }
    running_ = true;
    // Not restarted between requests: two listings of 200 ms each show the indicator at 300 ms,
    // during the second.
    if (!indicator_ && !indicatorDelay_.isActive()) {
        indicatorDelay_.start();
    }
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
            // Each refusal goes to stderr, but only the first is shown over the view.
            for (const Error& error : found.refused) {
                std::fprintf(stderr, "tovalu: %s\n", qPrintable(error.description()));
            }
            if (!found.refused.isEmpty() && view_) {
                showError(view_, found.refused.front());
            }
            if (!found.files.empty()) {
                emit filesFound(found.files);
            }
            // If a listener of filesFound has called open, the next request is already running and
            // this returns at once.
            startNext();
        });
}

void FolderOpener::showIndicator() {
    if (view_ && busy() && !indicator_) {
        indicator_ = showLoading(view_, tr("正在读取文件夹…"));
    }
}
