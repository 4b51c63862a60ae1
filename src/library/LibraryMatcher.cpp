/*
 * Works through the library's unmatched files one request at a time. schedule() fills queue_ after
 * a scan, next() takes one URL from it and sends the file to be matched, and the handler of the
 * answer records a match and calls next() again. running_ therefore stays true from the first
 * request until next() finds a reason to stop. A round halted by playback keeps its queue_ and is
 * restarted by a change of the session's state.
 */
#include "library/LibraryMatcher.h"

#include "files/FileHasher.h"
#include "files/FileManagers.h"
#include "library/MediaLibrary.h"
#include "network/MatchMode.h"
#include "network/NetworkManager.h"
#include "session/PlaybackSession.h"
#include "storage/LibraryStore.h"
#include "storage/MatchChoice.h"
#include "support/Deliver.h"

LibraryMatcher::LibraryMatcher(NetworkManager& network, LibraryStore& library, MediaLibrary* media,
                               PlaybackSession* session, QObject* parent)
    : QObject(parent), network_(network), library_(library), media_(media), session_(session) {
    connect(media, &MediaLibrary::scanFinished, this, [this] {
        serviceFailed_ = false;
        schedule();
    });
    if (session) {
        connect(session, &PlaybackSession::stateChanged, this, [this] {
            if (!running_ && mayRun()) {
                next();
            }
        });
    }
}

bool LibraryMatcher::mayRun() const {
    return !session_ || session_->state() != PlayerStatus::playing;
}

void LibraryMatcher::schedule() {
    if (!media_) {
        return;
    }
    // Rebuilt even while a request is out: the file being asked about is already in asked_, so it
    // is not queued twice, and its answer goes on with the new queue.
    queue_.clear();
    for (const LibrarySeries& series : media_->model()->content().series) {
        if (series.matched) {
            continue;
        }
        for (const LibraryEpisode& episode : series.episodes) {
            const QUrl& url = episode.item.url;
            // A share's file is hashed through its own manager, as when it is opened.
            if (!episode.item.match && FileManagers::managerFor(url) && !asked_.contains(url)) {
                queue_.append(url);
            }
        }
    }
    if (!running_) {
        next();
    }
}

void LibraryMatcher::next() {
    if (serviceFailed_ || queue_.isEmpty() || !mayRun()) {
        running_ = false;
        if (matchedSinceReload_ > 0 && media_) {
            matchedSinceReload_ = 0;
            media_->reload();
        }
        // A halt for playback alone leaves files in queue_ and emits nothing, so idle() is not
        // mistaken for a pause.
        if (queue_.isEmpty() || serviceFailed_) {
            emit idle();
        }
        return;
    }
    running_ = true;
    const QUrl url = queue_.takeFirst();
    asked_.insert(url);
    const FileRef file = FileManagers::fileWithUrl(url);
    network_.matchWithFile(*file, MatchMode::hashAndFileName, {},
                           deliverTo(this, [this, url](const Response<MatchCollection>& answer) {
                               const auto& [result, error] = answer;
                               // A file that cannot be read is only that file's trouble; a failing service
                               // (or the way to it) ends the round until the next scan.
                               if (error && error->domain() != FileHasher::errorDomain) {
                                   serviceFailed_ = true;
                               }
                               if (result && result->isMatched && result->collection.size() == 1) {
                                   const Match& match = result->collection.first();
                                   // The && order matters: the counter rises only when
                                   // recordAutomaticMatch() returned true. With kReloadEvery at
                                   // 20, a round of 45 such matches reloads at the 20th and the
                                   // 40th, and the last 5 are shown by the reload in next() when
                                   // the round stops.
                                   if (library_.recordAutomaticMatch(
                                           url, MatchChoice::episode(match.episodeId, match.animeTitle,
                                                                     match.episodeTitle, text(match.type))) &&
                                       ++matchedSinceReload_ >= kReloadEvery && media_) {
                                       matchedSinceReload_ = 0;
                                       media_->reload();
                                   }
                               }
                               next();
                           }));
}
