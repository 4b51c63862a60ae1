/*
 * Finds the danmaku for a file and reports when it can play, then swaps the danmaku when another
 * choice is made for it. load starts from the remembered choice or asks the service for a match;
 * either way the comments pass through prepareDanmaku, where a local file may replace them, and
 * end in finish. A service failure takes the same path with an empty list, and its error waits in
 * serviceFailure_ until finish reports it. Each step is asynchronous, so generation_ marks which
 * load an answer belongs to.
 */
#include "player/EpisodeLoader.h"

#include <utility>

#include "danmaku/DanmakuManager.h"
#include "media/ExternalSubtitle.h"
#include "media/SubtitleManager.h"
#include "network/FileHashCache.h"
#include "network/NetworkError.h"
#include "network/NetworkManager.h"
#include "player/PlayerRules.h"
#include "storage/MatchChoices.h"
#include "storage/Preferences.h"
#include "support/Deliver.h"

EpisodeLoader::EpisodeLoader(PlayerServices services, QObject* parent)
    : QObject(parent), services_(services) {}

// Wraps a callback so that it runs only if no load or cancel came since it was wrapped. For
// example, a request made at generation 1 and answered after a second load, at generation 2, is
// dropped. Callbacks that touch the loader's state must go through this or compare the generation
// themselves, or an old file's answer would land on the new one.
template <class F>
auto EpisodeLoader::current(F&& function) {
    return deliverTo(this,
                     [this, generation = generation_, function = std::forward<F>(function)](auto&&... args) {
                         if (generation == generation_) {
                             function(std::forward<decltype(args)>(args)...);
                         }
                     });
}

void EpisodeLoader::load(const FileRef& file) {
    ++generation_;
    file_ = file;
    playing_ = false;
    match_.reset();
    localDanmakuName_.clear();
    serviceFailure_.reset();
    failedEpisode_.reset();
    // Also ends a retry still running for the previous file, whose answer will now be dropped. A
    // null file stops after this, leaving the loader cleared.
    setMissingDanmaku(std::nullopt);
    if (!file) {
        return;
    }
    if (useRememberedChoice()) {
        return;
    }
    requestMatch();
}

void EpisodeLoader::retry() {
    // Retrying needs a reported failure and no retry already under way; missingDanmaku_ itself
    // stays set until the new answer reaches finish.
    if (!file_ || !missingDanmaku_ || retrying_) {
        return;
    }
    retrying_ = true;
    emit missingDanmakuChanged();
    // Repeats the request that failed: the episode fetch if that was it, otherwise the whole
    // match. The copy keeps the pair alive whatever happens to the member during the call.
    if (const auto episode = failedEpisode_) {
        fetchEpisode(episode->first, episode->second);
    } else {
        requestMatch();
    }
}

void EpisodeLoader::requestMatch() {
    services_.network.danmakuWithFile(
        *file_, current([this](double progress) { emit progressChanged(progress); }),
        current([this](const std::optional<MatchCollection>& collection, const std::optional<Error>& error) {
            emit matchAnswered();
            if (error) {
                // Whoever calls playAfterServiceFailure first sets or clears failedEpisode_, so
                // that retry repeats the latest failure and not an older episode fetch.
                failedEpisode_.reset();
                playAfterServiceFailure(*error);
                return;
            }
            if (collection) {
                // The user chooses in the panel: a retry ends here.
                endRetry();
                emit matchNeeded(file_, collection->isMatched, collection->collection);
            }
        }),
        current([this](const std::optional<CommentCollection>& comments, qint64 episodeId,
                       const std::optional<Error>& error) {
            emit commentsAnswered(!error);
            if (error) {
                failedEpisode_.reset();
                playAfterServiceFailure(*error);
                return;
            }
            prepareDanmaku(episodeId, comments ? comments->collection : QList<Comment>());
        }),
        current([this](const Match& match) { match_ = match; }));
}

void EpisodeLoader::playAfterServiceFailure(const Error& error) {
    if (error.domain() == NetworkError::fileDomain) {
        // The video itself cannot be read: there is nothing to play.
        emit failed(error);
        return;
    }
    // A video player plays the video: without the service's danmaku, with local ones if any.
    // The service is asked again for this item only when the user asks.
    serviceFailure_ = Error(error.domain(), error.code(), tr("弹幕加载失败：%1").arg(error.description()));
    prepareDanmaku(0, {});
}

bool EpisodeLoader::useRememberedChoice() {
    // The file was hashed when it was matched before; without a known hash there is no choice.
    const std::optional<QString> hash = FileHashCache::hashForUrl(file_->url());
    const std::optional<MatchChoice> choice = hash ? services_.choices.choiceFor(*hash) : std::nullopt;
    if (!choice) {
        return false;
    }
    // Later than this call, as every step is.
    QMetaObject::invokeMethod(
        this,
        [this, generation = generation_, choice = *choice] {
            // This call is queued without current(), so it compares the generation itself. A new
            // load between the queuing and the call makes it do nothing.
            if (generation != generation_) {
                return;
            }
            if (!choice.isEpisode()) {
                playWithoutService();
                return;
            }
            Match match;
            match.episodeId = choice.episodeId;
            match.animeTitle = choice.animeTitle;
            match.episodeTitle = choice.episodeTitle;
            fetchEpisode(choice.episodeId, match);
        },
        Qt::QueuedConnection);
    return true;
}

void EpisodeLoader::remember(const MatchChoice& choice) {
    if (!file_) {
        return;
    }
    if (const std::optional<QString> hash = FileHashCache::hashForUrl(file_->url())) {
        services_.choices.remember(*hash, choice);
    }
}

void EpisodeLoader::selectEpisode(qint64 episodeId, const std::optional<Match>& choice) {
    // Remembered before the fetch, so the choice holds for the next load even if the service fails
    // now.
    remember(MatchChoice::episode(episodeId, choice ? choice->animeTitle : QString(),
                                  choice ? choice->episodeTitle : QString()));
    fetchEpisode(episodeId, choice);
}

void EpisodeLoader::fetchEpisode(qint64 episodeId, const std::optional<Match>& choice) {
    services_.network.danmakuWithEpisodeId(
        episodeId, std::nullopt, true, std::nullopt,
        current([this, episodeId, choice](const std::optional<CommentCollection>& comments,
                                          const std::optional<Error>& error) {
            if (!error) {
                // Set before the signals below, so a listener that asks for the match already sees
                // the new one. Without a choice, an empty match still carries the id; on failure
                // the previous match stays.
                match_ = choice ? choice : std::optional<Match>(Match{});
                match_->episodeId = episodeId;
            }
            emit commentsAnswered(!error);
            if (error) {
                // Keeps both the id and the titles, so that a retry can restore the same match.
                failedEpisode_.emplace(episodeId, choice);
                playAfterServiceFailure(*error);
                return;
            }
            prepareDanmaku(episodeId, comments ? comments->collection : QList<Comment>());
        }));
}

void EpisodeLoader::chooseNoDanmaku() {
    remember(MatchChoice::noDanmaku());
    playWithoutService();
}

void EpisodeLoader::playWithoutService() {
    // Only the service is left out: prepareDanmaku still looks for a local file when the
    // preference allows it.
    match_.reset();
    prepareDanmaku(0, {});
}

void EpisodeLoader::cancel() {
    // Makes answers under way stale without clearing the file or its state.
    ++generation_;
}

void EpisodeLoader::prepareDanmaku(qint64 episodeId, const QList<Comment>& comments) {
    if (!file_) {
        return;
    }
    // With the preference off, finish runs within this call; otherwise it waits for the search.
    if (!services_.preferences.autoLoadCustomDanmaku.get()) {
        finish(episodeId, services_.danmaku.makeDanmakuTable(comments), Origin::service);
        return;
    }
    services_.danmaku.findCustomDanmakuWithMedia(
        *file_, current([this, episodeId, comments](const Result<FileList>& found) {
            // A failed search does not hold up the video: it starts with the service's comments,
            // and the error is told afterwards.
            if (!found.ok() || found.value().empty()) {
                finish(episodeId, services_.danmaku.makeDanmakuTable(comments), Origin::service);
                if (!found.ok()) {
                    emit failed(found.error());
                }
                return;
            }
            readLocalDanmaku(found.value().front(), episodeId, comments);
        }));
}

void EpisodeLoader::readLocalDanmaku(const FileRef& file, qint64 episodeId, const QList<Comment>& comments) {
    DanmakuManager& danmaku = services_.danmaku;
    // Taken from the original file, since the callback receives only the URL of the cached copy.
    const QString name = file->url().fileName();
    danmaku.cacheLocalDanmaku(*file, current([this, episodeId, comments, name](const Result<QUrl>& copy) {
        // A failed copy is turned into a failed table, so that copying and parsing errors share
        // the branch below.
        const Result<DanmakuTable> table = copy.ok() ? services_.danmaku.parseLocalDanmaku(copy.value())
                                                     : Result<DanmakuTable>(copy.error());
        if (!table.ok()) {
            finish(episodeId, services_.danmaku.makeDanmakuTable(comments), Origin::service);
            emit failed(table.error());
            return;
        }
        if (table.value().empty()) {
            // A file with no danmaku in it would wipe the service's for nothing.
            finish(episodeId, services_.danmaku.makeDanmakuTable(comments), Origin::service);
            emit notice(tr("本地弹幕文件中没有弹幕"));
            return;
        }
        // The local file's danmaku replace the service's entirely.
        localDanmakuName_ = name;
        finish(episodeId, table.value(), Origin::localFile);
    }));
}

void EpisodeLoader::finish(qint64 episodeId, const DanmakuTable& table, Origin origin) {
    // Taken and cleared in one step, so that a later finish, say after a successful retry, does
    // not report the same failure again.
    const std::optional<Error> failure = std::exchange(serviceFailure_, std::nullopt);
    if (playing_) {
        // A new choice for an item that already plays: the video goes on.
        emit danmakuReplaced(episodeId, table, origin);
    } else {
        // Set before the signal, so that a choice made in response to it is delivered as a
        // replacement and not as a second start.
        playing_ = true;
        emit danmakuReady(file_, episodeId, table, origin);
    }
    // A local file's danmaku stand in for the service's: nothing is missing then.
    setMissingDanmaku(origin == Origin::localFile ? std::nullopt : failure);
    // Said after playback began, so that it is the message left on screen.
    if (failure) {
        emit failed(*failure);
    }
}

void EpisodeLoader::setMissingDanmaku(const std::optional<Error>& reason) {
    // Worked out before the members are overwritten. A retry that fails with the same text still
    // counts as a change, because retrying_ goes back to false; the same failure without a retry
    // sends no signal.
    const bool changed = retrying_ || reason.has_value() != missingDanmaku_.has_value() ||
                         (reason && reason->description() != missingDanmaku_->description());
    missingDanmaku_ = reason;
    retrying_ = false;
    if (changed) {
        emit missingDanmakuChanged();
    }
}

void EpisodeLoader::endRetry() {
    if (retrying_) {
        // The danmaku are still missing, so missingDanmaku_ stays until the user's choice reaches
        // finish.
        retrying_ = false;
        emit missingDanmakuChanged();
    }
}

void EpisodeLoader::loadSubtitles() {
    if (!file_) {
        return;
    }
    services_.subtitles.findCustomSubtitleWithMedia(*file_, current([this](const Result<FileList>& found) {
        if (!found.ok()) {
            emit failed(found.error());
            return;
        }
        const FileList& files = found.value();
        // Names and files must keep the same order, because chooseSubtitle's answer is used as an
        // index into files. With no answer, no subtitle is loaded.
        QStringList names;
        for (const FileRef& file : files) {
            names.append(file->url().fileName());
        }
        const auto chosen = PlayerRules::chooseSubtitle(names, services_.preferences.subtitleLoadOrder());
        if (chosen) {
            loadSubtitleFile(files[*chosen]);
        }
    }));
}

void EpisodeLoader::loadDanmakuFile(const FileRef& file) {
    if (!file) {
        return;
    }
    const QString name = file->url().fileName();
    services_.danmaku.cacheLocalDanmaku(*file, current([this, name](const Result<QUrl>& copy) {
        const Result<DanmakuTable> table = copy.ok() ? services_.danmaku.parseLocalDanmaku(copy.value())
                                                     : Result<DanmakuTable>(copy.error());
        // Goes around finish, since the user picked this file by hand: neither the match nor
        // playing_ changes. An empty or unreadable file leaves the current danmaku, their name and
        // any missing notice as they were.
        if (table.ok() && table.value().empty()) {
            emit notice(tr("本地弹幕文件中没有弹幕"));
        } else if (table.ok()) {
            localDanmakuName_ = name;
            setMissingDanmaku(std::nullopt);
            emit danmakuFileLoaded(table.value());
        } else {
            emit failed(table.error());
        }
    }));
}

void EpisodeLoader::loadSubtitleFile(const FileRef& file) {
    if (!file) {
        return;
    }
    services_.subtitles.downCustomSubtitle(*file, current([this](const Result<ExternalSubtitle>& loaded) {
        if (loaded.ok()) {
            emit subtitleReady(std::make_shared<ExternalSubtitle>(loaded.value()));
        } else {
            emit failed(loaded.error());
        }
    }));
}
