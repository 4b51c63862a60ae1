#include "session/EpisodeLoader.h"

#include <QIODevice>
#include <utility>

#include "danmaku/DanmakuManager.h"
#include "media/ExternalSubtitle.h"
#include "media/SubtitleManager.h"
#include "network/FileHashCache.h"
#include "network/NetworkError.h"
#include "network/NetworkManager.h"
#include "session/PlayerRules.h"
#include "storage/MatchChoices.h"
#include "storage/Preferences.h"
#include "support/Background.h"
#include "support/Deliver.h"

namespace {

// The answer of a local-file operation that calls its completion before it returns, for
// running it whole on a worker.
template <class T, class Operation>
Result<T> answerOf(Operation operation) {
    std::optional<Result<T>> answer;
    operation([&answer](const Result<T>& result) { answer = result; });
    if (!answer) {
        return Error(QStringLiteral("EpisodeLoader"), 1, QStringLiteral("no answer"));
    }
    return std::move(*answer);
}

// A local danmaku file copied into the cache and read there.
Result<DanmakuTable> readDanmakuFile(DanmakuManager& danmaku, const FileRef& file) {
    const Result<QUrl> copy =
        answerOf<QUrl>([&](const auto& done) { danmaku.cacheLocalDanmaku(*file, done); });
    return copy ? danmaku.parseLocalDanmaku(copy.value()) : Result<DanmakuTable>(copy.error());
}

}  // namespace

EpisodeLoader::EpisodeLoader(PlayerServices services, QObject* parent)
    : QObject(parent), services_(services) {}

template <class Work, class Done>
void EpisodeLoader::inBackground(Work work, Done done) {
    Background::run(this, std::move(work),
                    [this, generation = generation_, done = std::move(done)](auto&& value) mutable {
                        if (generation == generation_) {
                            done(std::forward<decltype(value)>(value));
                        }
                    });
}

template <class F>
auto EpisodeLoader::current(F&& function) {
    return deliverTo(this,
                     [this, generation = generation_, function = std::forward<F>(function)](auto&&... args) {
                         if (generation == generation_) {
                             function(std::forward<decltype(args)>(args)...);
                         }
                     });
}

void EpisodeLoader::load(const FileRef& file, std::optional<PrefetchedEpisode> ahead) {
    ++generation_;
    file_ = file;
    playing_ = false;
    earlyLocal_.reset();
    match_.reset();
    localDanmakuName_.clear();
    serviceFailure_.reset();
    failedEpisode_.reset();
    setMissingDanmaku(std::nullopt);
    if (!file) {
        return;
    }
    if (!services_.preferences.danmakuWaitBeforePlay.get()) {
        startBeforeService();
    }
    if (ahead) {
        // Later than this call, as every step is.
        current([this, ahead = std::move(*ahead)] {
            match_ = ahead.match;
            emit commentsAnswered(true);
            prepareDanmaku(ahead.match.episodeId, ahead.comments);
        })();
        return;
    }
    if (useRememberedChoice()) {
        return;
    }
    requestMatch();
}

void EpisodeLoader::startBeforeService() {
    // Whichever comes first starts playback: this, or the road's end (a cached choice and its
    // cached comments can be quicker than a slow disk's folder listing).
    const auto start = [this](const DanmakuTable& table, Origin origin) {
        if (playing_) {
            return;
        }
        playing_ = true;
        emit danmakuReady(file_, 0, table, origin);
    };
    // A local danmaku file is read in a moment, so it plays from the first picture. What goes
    // wrong with it is said once, when the road reads it again at its end. A video that cannot
    // be read is not started: the road says why and the play list goes on.
    struct Early {
        bool readable = true;
        std::optional<std::pair<QString, DanmakuTable>> local;
    };
    inBackground(
        [&danmaku = services_.danmaku, file = file_,
         withLocal = services_.preferences.autoLoadCustomDanmaku.get()] {
            Early early;
            early.readable = file->open().ok();
            if (!early.readable || !withLocal) {
                return early;
            }
            std::optional<std::pair<QString, DanmakuTable>>& local = early.local;
            const Result<FileList> files = answerOf<FileList>(
                [&](const auto& done) { danmaku.findCustomDanmakuWithMedia(*file, done); });
            if (files && !files.value().empty()) {
                const Result<DanmakuTable> table = readDanmakuFile(danmaku, files.value().front());
                if (table && !table.value().empty()) {
                    local.emplace(files.value().front()->url().fileName(), table.value());
                }
            }
            return early;
        },
        [this, start](const Early& early) {
            if (playing_ || !early.readable) {
                return;
            }
            if (const auto& local = early.local) {
                localDanmakuName_ = local->first;
                earlyLocal_ = local->second;
                start(local->second, Origin::localFile);
            } else {
                start({}, Origin::none);
            }
        });
}

void EpisodeLoader::retry() {
    if (!file_ || !missingDanmaku_ || retrying_) {
        return;
    }
    retrying_ = true;
    emit missingDanmakuChanged();
    if (const auto episode = failedEpisode_) {
        fetchEpisode(episode->first, episode->second);
    } else {
        requestMatch();
    }
}

void EpisodeLoader::requestMatch() {
    services_.network.danmakuWithFile(
        *file_, current([this](double progress) { emit progressChanged(progress); }),
        current([this](const Response<MatchCollection>& answer) {
            const auto& [collection, error] = answer;
            emit matchAnswered();
            if (error) {
                failedEpisode_.reset();
                playAfterServiceFailure(*error);
                return;
            }
            if (collection) {
                // The user chooses in the panel: a retry ends here.
                endRetry();
                emit matchNeeded(file_, collection->isMatched, collection->collection);
                emit roadEnded();
            }
        }),
        current([this](const Response<CommentCollection>& answer, qint64 episodeId) {
            const auto& [comments, error] = answer;
            emit commentsAnswered(!error);
            if (error) {
                failedEpisode_.reset();
                playAfterServiceFailure(*error);
                return;
            }
            prepareDanmaku(episodeId, comments ? comments->collection : QList<Comment>());
        }),
        current([this](const Match& match) {
            match_ = match;
            services_.choices.recordAutomatic(
                file_->url(), MatchChoice::episode(match.episodeId, match.animeTitle, match.episodeTitle,
                                                   text(match.type)));
        }));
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
    const std::optional<QString> hash = FileHashCache(services_.library).hashFor(*file_);
    const std::optional<MatchChoice> choice = hash ? services_.choices.choiceFor(*hash) : std::nullopt;
    if (!choice) {
        return false;
    }
    // Later than this call, as every step is.
    current([this, choice = *choice] {
        if (!choice.isEpisode()) {
            playWithoutService();
            return;
        }
        Match match;
        match.episodeId = choice.episodeId;
        match.animeTitle = choice.animeTitle;
        match.episodeTitle = choice.episodeTitle;
        fetchEpisode(choice.episodeId, match);
    })();
    return true;
}

void EpisodeLoader::remember(const MatchChoice& choice) {
    if (!file_) {
        return;
    }
    if (const std::optional<QString> hash = FileHashCache(services_.library).hashFor(*file_)) {
        services_.choices.remember(*hash, choice);
    }
}

void EpisodeLoader::selectEpisode(qint64 episodeId, const std::optional<Match>& choice) {
    remember(MatchChoice::episode(episodeId, choice ? choice->animeTitle : QString(),
                                  choice ? choice->episodeTitle : QString(),
                                  choice ? text(choice->type) : QString()));
    fetchEpisode(episodeId, choice);
}

void EpisodeLoader::fetchEpisode(qint64 episodeId, const std::optional<Match>& choice) {
    services_.network.danmakuWithEpisodeId(
        episodeId, std::nullopt, true, std::nullopt,
        current([this, episodeId, choice](const Response<CommentCollection>& answer) {
            const auto& [comments, error] = answer;
            if (!error) {
                match_ = choice ? choice : std::optional<Match>(Match{});
                match_->episodeId = episodeId;
            }
            emit commentsAnswered(!error);
            if (error) {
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
    match_.reset();
    prepareDanmaku(0, {});
}

void EpisodeLoader::cancel() {
    ++generation_;
}

void EpisodeLoader::prepareDanmaku(qint64 episodeId, const QList<Comment>& comments) {
    if (!file_) {
        return;
    }
    if (episodeId != 0) {
        emit episodeComments(episodeId, comments);
    }
    if (!services_.preferences.autoLoadCustomDanmaku.get()) {
        finish(episodeId, services_.danmaku.makeDanmakuTable(comments), Origin::service);
        return;
    }
    if (earlyLocal_) {
        finish(episodeId, *earlyLocal_, Origin::localFile);
        return;
    }
    // The folder is listed and the file read on a worker: a slow disk, a big folder or a
    // special file beside the video never holds the window.
    struct Found {
        Result<FileList> files = FileList();
        std::optional<Result<DanmakuTable>> table;
    };
    inBackground(
        [&danmaku = services_.danmaku, file = file_] {
            Found found;
            found.files = answerOf<FileList>(
                [&](const auto& done) { danmaku.findCustomDanmakuWithMedia(*file, done); });
            if (found.files && !found.files.value().empty()) {
                found.table = readDanmakuFile(danmaku, found.files.value().front());
            }
            return found;
        },
        [this, episodeId, comments](const Found& found) {
            if (!found.files.ok() || !found.table) {
                finish(episodeId, services_.danmaku.makeDanmakuTable(comments), Origin::service);
                if (!found.files.ok()) {
                    emit failed(found.files.error());
                }
                return;
            }
            useLocalDanmaku(*found.table, found.files.value().front()->url().fileName(), episodeId, comments);
        });
}

void EpisodeLoader::useLocalDanmaku(const Result<DanmakuTable>& table, const QString& name, qint64 episodeId,
                                    const QList<Comment>& comments) {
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
}

void EpisodeLoader::finish(qint64 episodeId, const DanmakuTable& table, Origin origin) {
    const std::optional<Error> failure = std::exchange(serviceFailure_, std::nullopt);
    if (playing_ && origin == Origin::localFile && earlyLocal_) {
        // The same danmaku already play: only the episode is new.
        setMissingDanmaku(std::nullopt);
        emit episodeKnown(episodeId);
        emit roadEnded();
        return;
    }
    if (playing_) {
        // A new choice for an item that already plays: the video goes on.
        emit danmakuReplaced(episodeId, table, origin);
    } else {
        playing_ = true;
        emit danmakuReady(file_, episodeId, table, origin);
    }
    // A local file's danmaku stand in for the service's: nothing is missing then.
    setMissingDanmaku(origin == Origin::localFile ? std::nullopt : failure);
    // Said after playback began, so that it is the message left on screen.
    if (failure) {
        emit failed(*failure);
    }
    emit roadEnded();
}

void EpisodeLoader::setMissingDanmaku(const std::optional<Error>& reason) {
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
        retrying_ = false;
        emit missingDanmakuChanged();
    }
}

void EpisodeLoader::loadSubtitles() {
    if (!file_) {
        return;
    }
    inBackground(
        [&subtitles = services_.subtitles, file = file_] {
            return answerOf<FileList>(
                [&](const auto& done) { subtitles.findCustomSubtitleWithMedia(*file, done); });
        },
        [this](const Result<FileList>& found) {
            if (!found.ok()) {
                emit failed(found.error());
                return;
            }
            const FileList& files = found.value();
            QStringList names;
            for (const FileRef& file : files) {
                names.append(file->url().fileName());
            }
            const auto chosen = PlayerRules::chooseSubtitle(names, services_.preferences.subtitleLoadOrder());
            if (chosen) {
                loadSubtitleFile(files[*chosen]);
            }
        });
}

void EpisodeLoader::loadDanmakuFile(const FileRef& file) {
    if (!file) {
        return;
    }
    const QString name = file->url().fileName();
    inBackground([&danmaku = services_.danmaku, file] { return readDanmakuFile(danmaku, file); },
                 [this, name](const Result<DanmakuTable>& table) {
                     if (table.ok() && table.value().empty()) {
                         emit notice(tr("本地弹幕文件中没有弹幕"));
                     } else if (table.ok()) {
                         localDanmakuName_ = name;
                         // The road's end keeps the file the user picked.
                         earlyLocal_ = table.value();
                         setMissingDanmaku(std::nullopt);
                         emit danmakuFileLoaded(table.value());
                     } else {
                         emit failed(table.error());
                     }
                 });
}

void EpisodeLoader::loadSubtitleFile(const FileRef& file) {
    if (!file) {
        return;
    }
    inBackground(
        [&subtitles = services_.subtitles, file] {
            return answerOf<ExternalSubtitle>(
                [&](const auto& done) { subtitles.downCustomSubtitle(*file, done); });
        },
        [this](const Result<ExternalSubtitle>& loaded) {
            if (loaded.ok()) {
                emit subtitleReady(std::make_shared<ExternalSubtitle>(loaded.value()));
            } else {
                emit failed(loaded.error());
            }
        });
}
