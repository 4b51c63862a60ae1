/*
 * Joins the kept folders, the database and the model through background jobs, of which one runs at
 * a time. A change to the folders or on the disk asks for a scan, a change to the stored items for
 * a plain read; both go through startWork(), whose worker groups the items, and end in
 * finishWork(), which fills the model and starts what was asked meanwhile. Before a scan the
 * shares' logins are looked for, one after another, with working_ already set so that nothing else
 * starts. Beside this, the attached session's signals are turned into stored progress, and
 * confirmed matches are written by a job of their own.
 */
#include "library/MediaLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>
#include <utility>

#include "files/FileHasher.h"
#include "files/FileManagers.h"
#include "files/LocalFile.h"
#include "library/LibraryScanner.h"
#include "library/SeriesGrouping.h"
#include "network/FileHashCache.h"
#include "session/PlaybackSession.h"
#include "session/ShareConnector.h"
#include "storage/LibraryStore.h"
#include "storage/Preferences.h"
#include "support/Background.h"

// Off unless asked for (QT_LOGGING_RULES="tovalu.library.debug=true"): the library as grouped
// after each change, one line per series.
Q_LOGGING_CATEGORY(lcLibrary, "tovalu.library", QtInfoMsg)

namespace {

void logContent(const LibraryContent& content) {
    // Leaves before any text is built, as this runs after every scan and read.
    if (!lcLibrary().isDebugEnabled()) {
        return;
    }
    for (const LibrarySeries& series : content.series) {
        QStringList episodes;
        for (const LibraryEpisode& e : series.episodes) {
            const char* state = e.progress() == LibraryEpisode::Progress::watched  ? "watched"
                                : e.progress() == LibraryEpisode::Progress::partly ? "partly"
                                                                                   : "new";
            episodes.append(QStringLiteral("%1 (%2)").arg(e.title, QLatin1String(state)));
        }
        qCDebug(lcLibrary).noquote() << (series.matched ? "matched" : "unmatched") << series.title << "|"
                                     << episodes.join(QStringLiteral(" | "));
    }
    qCDebug(lcLibrary).noquote() << "continue:" << content.continueWatching.size();
}

QString cleanFolder(const QString& path) {
    if (LibraryScanner::isShareFolder(path)) {
        // A share's folder by its address and user, ending in "/"; never with a password.
        QUrl url = QUrl(path).adjusted(QUrl::RemovePassword | QUrl::RemoveQuery | QUrl::RemoveFragment |
                                       QUrl::NormalizePathSegments);
        if (!url.path().endsWith(QLatin1Char('/'))) url.setPath(url.path() + QLatin1Char('/'));
        return url.toString(QUrl::FullyEncoded);
    }
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The slash added to the base keeps "/v/anime2" from counting as inside "/v/anime". A folder
// counts as inside itself.
bool isInside(const QString& folder, const QString& other) {
    const QString base = other.endsWith(QLatin1Char('/')) ? other : other + QLatin1Char('/');
    return folder == other || folder.startsWith(base);
}

}  // namespace

// What a worker hands back to finishWork(). A plain read leaves errors and watched empty, so they
// mean something only when scanned is set.
struct MediaLibrary::ScanOutcome {
    LibraryContent content;
    QList<Error> errors;
    QStringList watched;
    bool scanned = false;
};

MediaLibrary::MediaLibrary(Preferences& preferences, LibraryStore& library, QObject* parent)
    : QObject(parent), preferences_(preferences), library_(library), items_(library) {
    watchDebounce_.setSingleShot(true);
    watchDebounce_.setInterval(kWatchDebounceMs);
    connect(&watchDebounce_, &QTimer::timeout, this, &MediaLibrary::rescan);
    // Each change starts the timer anew, so a burst, such as a long copy, ends in one rescan after
    // the last of it.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { watchDebounce_.start(); });
    connect(&preferences_, &Preferences::changed, this, &MediaLibrary::preferenceChanged);
    lengthBatch_.setSingleShot(true);
    lengthBatch_.setInterval(kLengthBatchMs);
    connect(&lengthBatch_, &QTimer::timeout, this, &MediaLibrary::saveLengths);
    connect(&thumbnails_, &ThumbnailMaker::lengthFound, this, [this](const QUrl& url, double seconds) {
        // Shown at once; a file played reports its own length, which wins.
        const LibraryEpisode* shown = nullptr;
        for (const LibrarySeries& series : model_.content().series) {
            for (const LibraryEpisode& e : series.episodes) {
                if (e.item.url == url) {
                    shown = &e;
                }
            }
        }
        if (shown && shown->item.length <= 0) {
            model_.setLength(url, seconds);
        }
        lengths_.append({url, seconds});
        // Not restarted while it runs, unlike the watcher's timer: lengths that keep coming in
        // would otherwise put off the write again and again.
        if (!lengthBatch_.isActive()) {
            lengthBatch_.start();
        }
    });
}

// The batch is moved out here, on the GUI thread, so lengths found during the write gather in an
// empty list for the next one. The worker gets a pointer to the store and its own list, and
// touches no member.
void MediaLibrary::saveLengths() {
    LibraryStore* library = &library_;
    Background::run(
        this,
        [library, lengths = std::exchange(lengths_, {})] {
            return LibraryItemStore(*library).saveLengths(lengths);
        },
        // The model has them already: a reload here would reset the views as the user scrolls.
        [](bool) {});
}

MediaLibrary::~MediaLibrary() = default;

QStringList MediaLibrary::folders() const {
    return preferences_.libraryFolders();
}

void MediaLibrary::attach(PlaybackSession* session) {
    session_ = session;
    connect(session, &PlaybackSession::itemChanged, this, [this](const FileRef& item) {
        // Must come first: playing_, progress_ and length_ still describe the item being left.
        // After it, -1 marks that no position is known yet for the new one.
        saveProgress();
        progress_ = -1;
        length_ = 0;
        playing_ = item ? item->url() : QUrl();
        if (playing_.isEmpty()) {
            return;
        }
        // The time stays 0 for an item that is not on the disk; a local file has its size and time
        // read afresh below.
        LibraryItemStore::Found played{playing_, item->fileSize(), 0};
        if (playing_.isLocalFile()) {
            const QFileInfo info(playing_.toLocalFile());
            played = {playing_, info.size(), info.lastModified().toMSecsSinceEpoch()};
        }
        if (items_.notePlayed(played)) {
            reload();
        }
    });
    // From what the signals carry: the session may be on its way out as it reports.
    connect(session, &PlaybackSession::lengthChanged, this, [this](double seconds) {
        if (seconds > 0) {
            length_ = seconds;
        }
    });
    connect(session, &PlaybackSession::positionChanged, this, [this](double seconds) {
        // Positions that arrive before the length are dropped, as no share can be worked out from
        // them. One past the end is cut to 1: 1450 s of 1440 s gives 1.0.
        if (length_ > 0 && seconds >= 0) {
            progress_ = std::min(seconds / length_, 1.0);
        }
    });
    connect(session, &PlaybackSession::stateChanged, this, &MediaLibrary::stateChanged);
    connect(session, &PlaybackSession::playbackLeft, this, [this] {
        // Saved before the reload, so that the read already finds the new progress.
        saveProgress();
        reload();
    });
}

void MediaLibrary::stateChanged(PlayerStatus state) {
    // Decoding pictures beside a playing video could cost it frames; a paused one leaves room.
    thumbnails_.setPaused(state == PlayerStatus::playing);
    if (state != PlayerStatus::playing) {
        saveProgress();
    }
}

// Writes nothing until an item is playing and a position with a known length has come in, so
// opening a file and leaving it at once keeps its earlier progress.
void MediaLibrary::saveProgress() {
    if (!playing_.isEmpty() && progress_ >= 0) {
        items_.saveProgress(playing_, progress_, length_);
    }
}

bool MediaLibrary::addFolder(const QString& path) {
    const QString folder = cleanFolder(path);
    const QFileInfo info(folder);
    // A share's folder is read on the scan's worker, which says what is wrong with it.
    if (!LibraryScanner::isShareFolder(folder) &&
        (!info.isDir() || !info.isReadable() || !info.isExecutable())) {
        emit failed(LibraryScanner::error(
            info.exists() ? LibraryScanner::folderUnreadable : LibraryScanner::folderMissing, folder));
        return false;
    }
    QStringList list = folders();
    for (const QString& known : std::as_const(list)) {
        // With "/v" kept, adding "/v/anime" changes no list and only scans again.
        if (isInside(folder, known)) {
            rescan();
            return true;
        }
    }
    // A folder above ones already kept takes their place: each file belongs to one folder.
    list.removeIf([&folder](const QString& known) { return isInside(known, folder); });
    list.append(folder);
    // No scan is started here: preferenceChanged() does it when Preferences reports the folders as
    // changed.
    preferences_.setLibraryFolders(list);
    return true;
}

void MediaLibrary::removeFolder(const QString& path) {
    QStringList list = folders();
    if (list.removeAll(cleanFolder(path)) > 0) {
        preferences_.setLibraryFolders(list);
    }
}

void MediaLibrary::preferenceChanged(KeyName key) {
    if (key == KeyName::libraryFolders) {
        rescan();
    }
}

void MediaLibrary::rescan() {
    startWork(true);
}

void MediaLibrary::reload() {
    startWork(false);
}

void MediaLibrary::setWatched(const QList<QUrl>& urls, bool watched) {
    if (items_.setWatched(urls, watched)) {
        reload();
    }
}

void MediaLibrary::setHidden(const QList<QUrl>& urls, bool hidden) {
    if (items_.setHidden(urls, hidden)) {
        reload();
    }
}

void MediaLibrary::play(const QModelIndex& episode) {
    const QList<QUrl> urls = playListFor(episode);
    if (urls.isEmpty() || !session_) {
        return;
    }
    // Told before the logins are asked for, which may take a while.
    emit playStarted(urls.first());
    ShareConnector* shares = session_->shareConnector();
    if (!shares) {
        replacePlayList(urls);
        return;
    }
    // A share's episode after a restart: its login first, from the keyring where it is kept.
    QPointer<MediaLibrary> self(this);
    shares->unlock(urls, [self](const Result<QList<QUrl>>& ready) {
        if (!self) return;
        if (!ready) {
            emit self->failed(ready.error());
            return;
        }
        self->replacePlayList(ready.value());
    });
}

void MediaLibrary::replacePlayList(const QList<QUrl>& urls) {
    // Checked again, since the session may have ended while a login was awaited. Addresses that
    // give no file are skipped below.
    if (!session_) return;
    FileList files;
    for (const QUrl& url : urls) {
        if (FileRef file = FileManagers::fileWithUrl(url)) files.push_back(std::move(file));
    }
    session_->replacePlayList(files);
}

// Stores the confirmed rows on a worker, as hashing reads the files. Each file's hash comes from
// the cache when it is there and is computed and cached otherwise. A file that fails adds an error
// and the other rows go on, so errors and stored choices can both come from one call.
void MediaLibrary::applyMapping(const QList<EpisodeMapping::Row>& rows, const QString& animeTitle,
                                const QString& animeType) {
    struct Applied {
        int stored = 0;
        QList<Error> errors;
    };
    LibraryStore* library = &library_;
    Background::run(
        this,
        [library, rows, animeTitle, animeType] {
            Applied applied;
            FileHashCache hashes(*library);
            for (const EpisodeMapping::Row& row : rows) {
                if (!row.episode) {
                    continue;
                }
                const FileRef file = LocalFile::make(row.url);
                std::optional<QString> hash = hashes.hashFor(*file);
                if (!hash) {
                    // Taken before the hashing: if the file changes meanwhile, the hash is filed
                    // under the earlier stamp and not under that of contents it may not cover.
                    const std::optional<SourceStamp> stamp = file->stamp();
                    const Result<QString> hashed = FileHasher::hash(*file);
                    if (!hashed) {
                        applied.errors.append(hashed.error());
                        continue;
                    }
                    hash = hashed.value();
                    hashes.storeHash(*file, *hash, stamp);
                }
                const MatchChoice choice =
                    MatchChoice::episode(row.episode->episodeId, animeTitle, row.episode->title, animeType);
                // Only choices the store took are counted, and that number decides below whether a
                // reload is needed.
                if (library->setChoice(*hash, choice.toJson(), choice.episodeId, LibraryStore::userSource)) {
                    ++applied.stored;
                }
            }
            return applied;
        },
        [this](const Applied& applied) {
            for (const Error& error : applied.errors) {
                emit failed(error);
            }
            if (applied.stored > 0) {
                // Told once a read started after these writes is in the model.
                appliedWaiting_ += applied.stored;
                reload();
            } else {
                // With nothing stored there is no new content to wait for, so the answer is given
                // at once.
                emit mappingApplied(0);
            }
        });
}

// The one entrance for scans and reads. While a job runs, a request only sets its flag, so ten
// requests for a scan lead to one more scan, started by finishWork().
void MediaLibrary::startWork(bool scan) {
    if (working_) {
        (scan ? scanPending_ : reloadPending_) = true;
        return;
    }
    // A false answer means the logins are being looked for: sharesUnlocked() has set working_, and
    // unlockNext() calls startWork(true) again at the end.
    if (scan && !sharesUnlocked()) {
        return;
    }
    working_ = true;
    // Only choices stored before this read starts are sure to be in it. With 3 waiting, those 3
    // are told when it ends; 2 more stored while it runs stay in appliedWaiting_ for the next
    // read.
    appliedReading_ += std::exchange(appliedWaiting_, 0);
    // Still set when one scan follows another directly, so scanningChanged is not sent twice with
    // the same value.
    if (scan && !scanning_) {
        scanning_ = true;
        emit scanningChanged(true);
    }
    // The folders are read from the preferences here, on the GUI thread, and the worker gets a
    // copy of the list.
    QStringList current;
    for (const QString& folder : folders()) {
        current.append(cleanFolder(folder));
    }
    LibraryStore* library = &library_;
    Background::run(
        this,
        [library, current, scan] {
            ScanOutcome outcome;
            outcome.scanned = scan;
            LibraryItemStore items(*library);
            if (scan) {
                // Folders no longer in the list leave with their files (played ones stay).
                QSet<QString> roots;
                for (const LibraryItemStore::Item& item : items.items()) {
                    // Items without a root belong to no library folder and must not take part in
                    // the forgetting below.
                    if (!item.root.isEmpty()) {
                        roots.insert(item.root);
                    }
                }
                for (const QString& root : std::as_const(roots)) {
                    if (!current.contains(root)) {
                        items.forgetFolder(root);
                    }
                }
                for (const QString& folder : current) {
                    const LibraryScanner::Result result = LibraryScanner::scan(folder);
                    if (result.error) {
                        outcome.errors.append(*result.error);
                        // Skipping syncFolder() is what keeps a missing folder's items: synced
                        // with an empty result, they would look like deleted files.
                        continue;
                    }
                    items.syncFolder(folder, result.videos, result.unreadable);
                    for (const QString& unreadable : result.unreadable) {
                        outcome.errors.append(
                            LibraryScanner::error(LibraryScanner::folderUnreadable, unreadable));
                    }
                    outcome.watched.append(result.folders);
                }
            }
            // The items are read again after the syncs, so the groups show what the scan has just
            // written.
            outcome.content = SeriesGrouping::group(items.items());
            return outcome;
        },
        [this](ScanOutcome outcome) { finishWork(std::move(outcome)); });
}

// Takes a finished job's result on the GUI thread. The content goes into the model before any
// signal is sent, so the slots find the new state.
void MediaLibrary::finishWork(ScanOutcome outcome) {
    working_ = false;
    loaded_ = true;
    // Read now, as the content is moved into the model below.
    const int count = outcome.content.episodeCount;
    logContent(outcome.content);
    model_.setContent(std::move(outcome.content));
    emit contentChanged();
    if (const int applied = std::exchange(appliedReading_, 0); applied > 0) {
        emit mappingApplied(applied);
    }
    // A plain read walked no folders; passing its empty list to watch() would drop all the
    // watches.
    if (outcome.scanned) {
        watch(outcome.watched);
        for (const Error& error : std::as_const(outcome.errors)) {
            emit failed(error);
        }
    }
    // A scan reads the items too, so it also settles a waiting read. scanning_ stays as it is and
    // scanFinished waits for the last scan of the row.
    if (scanPending_) {
        scanPending_ = false;
        reloadPending_ = false;
        startWork(true);
        return;
    }
    if (outcome.scanned) {
        scanning_ = false;
        emit scanningChanged(false);
        emit scanFinished(count);
    }
    if (reloadPending_) {
        reloadPending_ = false;
        startWork(false);
    }
}

// Returns true when the scan may start now: no share is left to ask about, or there is no
// connector to ask. In the second case unlocked_ is left alone, so the shares are asked about at a
// later scan once a session is attached.
bool MediaLibrary::sharesUnlocked() {
    ShareConnector* shares = session_ ? session_->shareConnector() : nullptr;
    QList<QUrl> locked;
    for (const QString& folder : folders()) {
        if (LibraryScanner::isShareFolder(folder) && !unlocked_.contains(cleanFolder(folder))) {
            locked.append(QUrl(cleanFolder(folder)));
        }
    }
    if (locked.isEmpty() || !shares) {
        return true;
    }
    // The scan walks the shares on a worker: their logins are known before it starts.
    working_ = true;
    // Noted before the answers are known. The startWork(true) that follows comes through here
    // again, and a share whose login failed would otherwise be asked about without end.
    for (const QUrl& share : std::as_const(locked)) {
        unlocked_.insert(share.toString(QUrl::FullyEncoded));
    }
    unlockNext(locked);
    return false;
}

// Works through the list by calling itself from each answer: two shares make calls with 2, 1 and 0
// left, and the last one starts the scan. It also goes straight to the scan when the session has
// gone.
void MediaLibrary::unlockNext(QList<QUrl> pending) {
    ShareConnector* shares = session_ ? session_->shareConnector() : nullptr;
    if (pending.isEmpty() || !shares) {
        // Cleared first, or startWork() would take this for a running job and only set its flag.
        working_ = false;
        startWork(true);
        return;
    }
    // One share at a time, so that the user is asked one question at a time. A share that will
    // not open is told by the scan, which keeps its episodes until it opens again.
    const QUrl share = pending.takeFirst();
    QPointer<MediaLibrary> self(this);
    shares->unlock({share}, [self, pending](const Result<QList<QUrl>>&) {
        if (self) self->unlockNext(pending);
    });
}

void MediaLibrary::watch(const QStringList& allFolders) {
    // Only the disk tells of changes; a share is looked at again at the next scan.
    QStringList folders = allFolders;
    folders.removeIf([](const QString& folder) { return LibraryScanner::isShareFolder(folder); });
    // The limit cuts the list in the order of the walk, before it becomes an unordered set: of
    // 5000 folders the first 4000 are watched.
    const QSet<QString> wanted(folders.begin(),
                               folders.begin() + std::min<qsizetype>(folders.size(), kMaxWatchedFolders));
    // Only the differences are applied, so folders watched before and still wanted keep their
    // watch. The old ones are removed before new ones are added, which keeps the total within the
    // limit.
    const QStringList now = watcher_.directories();
    QStringList gone;
    for (const QString& folder : now) {
        if (!wanted.contains(folder)) {
            gone.append(folder);
        }
    }
    if (!gone.isEmpty()) {
        watcher_.removePaths(gone);
    }
    const QSet<QString> had(now.begin(), now.end());
    QStringList added;
    for (const QString& folder : wanted) {
        if (!had.contains(folder)) {
            added.append(folder);
        }
    }
    if (!added.isEmpty()) {
        watcher_.addPaths(added);
    }
}
