/*
 * Carries a file from opening to playback and wires the helpers that do the work. playFile hands
 * the file to the loader; its danmakuReady leads to beginPlayback, where the engine is told to
 * play, and danmaku that come later join through danmakuReplaced. playItemMap_ holds the episode
 * of each opened url, and the watch position is filed under it, so a position must be saved before
 * the engine is stopped or given another item. roadEnded_ holds back the prefetch of the next
 * item, and the loader's generation tells late answers from current ones.
 */
#include "session/PlaybackSession.h"

#include <algorithm>

#include "files/URLFilterType.h"
#include "media/MediaPlayer.h"
#include "network/NetworkError.h"
#include "session/DanmakuDensityCurve.h"
#include "session/ActionTable.h"
#include "session/DanmakuSourceList.h"
#include "session/FolderOpener.h"
#include "session/NextItemPrefetcher.h"
#include "session/PlayerRules.h"
#include "session/SubtitleKeepOut.h"
#include "session/ScreenshotTaker.h"
#include "session/Transport.h"
#include "session/WatchPositionKeeper.h"
#include "storage/Preferences.h"
#include "support/OmkLog.h"

namespace {

// When the picture began and when its danmaku came, in the log at once: a benchmark and a
// report after a crash read them there.
void logDanmaku(const QString& message) {
    // The function name is a fixed text and __LINE__ is this line, so the entries of both callers
    // show the same place in the log; the message tells them apart.
    Omk::logInfo(QStringLiteral("PlaybackSession"), message, QStringLiteral("session/PlaybackSession.cpp"),
                 __LINE__, QStringLiteral("beginPlayback"));
    OmkLogHelper::flush();
}

}  // namespace

// Members are built in the order the header declares them, not in the order of this list.
// prefetcher_, watchPosition_, transport_ and keepOut_ are handed player_, danmaku_ or loader_, so
// those three must stay declared before them, or a pointer not yet set would be passed on.
PlaybackSession::PlaybackSession(PlayerServices services, QObject* parent)
    : QObject(parent),
      services_(services),
      player_(new MediaPlayer(this)),
      danmaku_(new PlayingDanmaku(services, this)),
      loader_(new EpisodeLoader(services, this)),
      opener_(new FolderOpener(this)),
      prefetcher_(new NextItemPrefetcher(services, player_, this)),
      watchPosition_(new WatchPositionKeeper(services.history, loader_, this)),
      transport_(new Transport(player_, danmaku_, services.preferences, this)),
      keepOut_(new SubtitleKeepOut(player_, danmaku_->engine(), services.preferences, this)),
      densityCurve_(new DanmakuDensityCurve(
          [this] {
              // The curve calls this when it wants its input, so it gets the table, filter, offset
              // and length of that moment rather than those of construction. length() goes through
              // transport_, which must therefore exist before the curve can ask.
              return DanmakuDensityCurve::Input{danmaku_->sharedTable(), danmaku_->sharedFilter(),
                                                danmaku_->offsetSeconds(), length()};
          },
          this)),
      screenshots_(new ScreenshotTaker(services.preferences, this)),
      actions_(new ActionTable(services.preferences, this)) {
    player_->setPlayMode(services_.preferences.playerMode());
    connect(&services_.preferences, &Preferences::changed, this, &PlaybackSession::preferenceChanged);
    connect(transport_, &Transport::positionChanged, this, &PlaybackSession::positionChanged);
    connect(transport_, &Transport::positionJumped, this, &PlaybackSession::positionJumped);
    connect(transport_, &Transport::positionJumped, keepOut_, &SubtitleKeepOut::seekTo);
    connect(transport_, &Transport::volumeChanged, this, &PlaybackSession::volumeChanged);
    connect(transport_, &Transport::volumeStepped, this, &PlaybackSession::volumeStepped);
    connect(transport_, &Transport::rateChanged, this, &PlaybackSession::rateChanged);
    connect(danmaku_, &PlayingDanmaku::shownChanged, this, &PlaybackSession::danmakuVisibleChanged);
    // Preferences::changed tells of later changes, so the stored value has to be read once here;
    // preferenceChanged does the same for the changes.
    densityCurve_->setEnabled(services_.preferences.danmakuDensityCurve.get());
    // The curve fetches its input itself and isn't handed new values, so whatever changes that
    // input has to invalidate it: the danmaku content, the length and the item.
    connect(danmaku_, &PlayingDanmaku::contentChanged, densityCurve_, &DanmakuDensityCurve::invalidate);
    connect(this, &PlaybackSession::lengthChanged, densityCurve_, &DanmakuDensityCurve::invalidate);
    connect(this, &PlaybackSession::itemChanged, densityCurve_, &DanmakuDensityCurve::invalidate);
    connect(screenshots_, &ScreenshotTaker::taken, this, &PlaybackSession::screenshotTaken);
    connect(screenshots_, &ScreenshotTaker::failed, this, &PlaybackSession::failed);
    connect(opener_, &FolderOpener::filesFound, this, &PlaybackSession::openFiles);
    connect(watchPosition_, &WatchPositionKeeper::resumeOffered, this, &PlaybackSession::resumeOffered);
    connectEngine();
    connectLoader();
    // Qt runs directly connected slots in the order they were connected, so anything ItemSources
    // connects to the loader while it is built runs after this session's own handlers. Until this
    // line sources_ is null, and danmakuSources() must not be called.
    sources_ = new ItemSources(services_, loader_, danmaku_, this);
    connect(this, &PlaybackSession::itemChanged, sources_, &ItemSources::itemChanged);
    connect(sources_, &ItemSources::localDanmakuLoaded, this, &PlaybackSession::localDanmakuLoaded);
    connect(sources_, &ItemSources::notice, this, &PlaybackSession::notice);
    connect(sources_, &ItemSources::failed, this, &PlaybackSession::failed);
    connect(sources_, &ItemSources::countNeeded, this, &PlaybackSession::countDanmaku);
    bindActions();
}

void PlaybackSession::bindActions() {
    ActionTable* a = actions_;
    Preferences& preferences = services_.preferences;
    a->setHandler(QStringLiteral("playPause"), [this] { togglePlay(); });
    a->setHandler(QStringLiteral("play"), [this] { play(); });
    a->setHandler(QStringLiteral("pause"), [this] { pause(); });
    a->setHandler(QStringLiteral("stop"), [this] { stop(); });
    a->setHandler(QStringLiteral("next"), [this] { playNext(); });
    a->setHandler(QStringLiteral("forward"), [this] { jump(ActionTable::kShortJumpValue); });
    a->setHandler(QStringLiteral("backward"), [this] { jump(-ActionTable::kShortJumpValue); });
    a->setHandler(QStringLiteral("fineForward"), [this] { jump(ActionTable::kFineJumpValue); });
    a->setHandler(QStringLiteral("fineBackward"), [this] { jump(-ActionTable::kFineJumpValue); });
    a->setHandler(QStringLiteral("volumeUp"), [this] { changeVolume(ActionTable::kVolumeStep); });
    a->setHandler(QStringLiteral("volumeDown"), [this] { changeVolume(-ActionTable::kVolumeStep); });
    a->setHandler(QStringLiteral("mute"), [this] { toggleMute(); });
    // Shared by the three speed commands; a delta of 0 is the reset. The notice reads rate() after
    // the step, so it shows the speed reached and not the one asked for. The handlers capture this
    // lambda by copy because the local one ends with bindActions.
    const auto stepRate = [this](double delta) {
        transport_->stepRate(delta);
        emit notice(tr("播放速度 %1×").arg(rate()));
    };
    a->setHandler(QStringLiteral("speedUp"), [stepRate] { stepRate(ActionTable::kRateStep); });
    a->setHandler(QStringLiteral("speedDown"), [stepRate] { stepRate(-ActionTable::kRateStep); });
    a->setHandler(QStringLiteral("speedReset"), [stepRate] { stepRate(0); });
    // preferences is itself a reference, so the capture refers to the Preferences object and stays
    // valid after bindActions returns. The handler flips the stored value, and the notice tells
    // the new state.
    a->setHandler(QStringLiteral("toggleDanmaku"), [this, &preferences] {
        const bool shown = !preferences.isShowDanmaku.get();
        preferences.isShowDanmaku.set(shown);
        emit notice(shown ? tr("弹幕已显示") : tr("弹幕已隐藏"));
    });
    a->setHandler(QStringLiteral("danmakuOffsetBack"),
                  [this] { stepDanmakuOffset(-ActionTable::kOffsetStep); });
    a->setHandler(QStringLiteral("danmakuOffsetForward"),
                  [this] { stepDanmakuOffset(ActionTable::kOffsetStep); });
    a->setHandler(QStringLiteral("rematch"), [this] { rematch(); });
}

// Adds the step to the stored offset and keeps the sum within the preference's range, when it has
// one. Were the range -10 to 10, a stored 8 with a step of 5 would give 13 and be stored as 10.
// The casts give std::clamp the single type it needs.
void PlaybackSession::stepDanmakuOffset(int seconds) {
    Preferences& preferences = services_.preferences;
    const std::optional<PreferenceRange> range = Preferences::range(KeyName::danmakuOffsetTime);
    qint64 offset = preferences.danmakuOffsetTime.get() + seconds;
    if (range) {
        offset = std::clamp(offset, static_cast<qint64>(range->minimum), static_cast<qint64>(range->maximum));
    }
    // The danmaku follow the stored value, as from the settings panel.
    preferences.danmakuOffsetTime.set(offset);
    // Tells the clamped value, so a further step at the edge of the range repeats the same number.
    emit notice(tr("弹幕偏移 %1 秒").arg(offset));
}

// The child objects are still alive in this body; QObject's destructor deletes them afterwards,
// when the session's own members are already gone. The position is therefore saved here, and the
// engine is cut off from this object so that no slot runs on the destroyed part.
PlaybackSession::~PlaybackSession() {
    saveWatchPosition();
    // The engine's last reports during its teardown find no one.
    player_->disconnect(this);
    // keepOut_ is a separate receiver, which the line above doesn't cover.
    player_->disconnect(keepOut_);
}

void PlaybackSession::connectEngine() {
    connect(player_, &MediaPlayer::statusChanged, this, &PlaybackSession::onStatusChanged);
    connect(player_, &MediaPlayer::timeChanged, this, &PlaybackSession::onTimeChanged);
    // Whoever follows the position sees the whole item watched, not libVLC's last report short
    // of its end.
    connect(player_, &MediaPlayer::itemEnded, this, [this] { emit positionChanged(length()); });
    // The end of an item chose the next one; the engine itself starts nothing.
    connect(player_, &MediaPlayer::playItemRequested, this, &PlaybackSession::playFile);
    connect(player_, &MediaPlayer::playListChanged, this, &PlaybackSession::playListChanged);
    // What was got ready may no longer come next. Looked at again once the change is over: a
    // file opened is added, then played, and the item after it is the one to get ready.
    connect(player_, &MediaPlayer::playListChanged, this, [this] {
        // The drop is immediate, but the new look is queued. When openFiles adds a file, playFile
        // clears roadEnded_ before the queued call runs, so that call does nothing unless the new
        // item's road has ended by then.
        prefetcher_->drop();
        QMetaObject::invokeMethod(this, &PlaybackSession::prefetchNext, Qt::QueuedConnection);
    });
    // The length comes once libVLC has opened the file, after playback began.
    connect(player_, &MediaPlayer::lengthChanged, this, [this] { emit lengthChanged(length()); });
    connect(player_, &MediaPlayer::tracksChanged, this, &PlaybackSession::tracksChanged);
    // A file libVLC cannot play is said so, and the play list goes on. The loader may have
    // found first that the file cannot be read and moved on: then there is nothing to do.
    connect(player_, &MediaPlayer::playbackFailed, this, [this](const FileRef& item) {
        const FileRef current = player_->currentPlayItem();
        // Two known items with different urls mean that playback has moved on. If either is null
        // the failure is still reported.
        if (item && current && item->url() != current->url()) {
            return;
        }
        emit failed(Error(QStringLiteral("MediaPlayer"), 1,
                          tr("无法播放 %1").arg(item ? item->url().fileName() : QString())));
        // The failed item is the starting point when it is known, the engine's current one
        // otherwise. With neither, PlayerRules::nextIndex is asked without a url.
        playNextAfter(item ? item : current);
    });
}

void PlaybackSession::connectLoader() {
    connect(loader_, &EpisodeLoader::matchNeeded, this, &PlaybackSession::matchNeeded);
    connect(loader_, &EpisodeLoader::danmakuReady, this,
            [this](const FileRef& file, qint64 episodeId, const DanmakuTable& table,
                   EpisodeLoader::Origin origin) {
                // The match may have become known since playFile announced the title, so it is
                // told again.
                announceTitle();
                // Before the service answered (picture first), the danmaku come later.
                beginPlayback(file, episodeId, table, origin);
                // Comes after beginPlayback because subtitleReady passes the subtitle to player_,
                // which must already have been given this item.
                loader_->loadSubtitles();
                if (origin == EpisodeLoader::Origin::localFile) {
                    emit localDanmakuLoaded();
                } else if (!table.empty()) {
                    countDanmaku();
                }
            });
    connect(loader_, &EpisodeLoader::danmakuReplaced, this,
            [this](qint64 episodeId, const DanmakuTable& table, EpisodeLoader::Origin origin) {
                // Runs before the table is replaced, and may offer to resume if the picture began
                // without an episode.
                noteEpisode(episodeId);
                // From the current time on, without restarting the video.
                danmaku_->replace(table, origin, danmaku_->engine()->time());
                // A negative time, which libVLC gives when it has none, is logged as 0.
                logDanmaku(QStringLiteral("弹幕加入 %1 条 视频时间 %2 ms")
                               .arg(danmaku_->count())
                               .arg(qMax<qint64>(0, player_->time())));
                if (!table.empty() && origin == EpisodeLoader::Origin::service) {
                    countDanmaku();
                }
                emit danmakuReplaced(episodeId);
            });
    connect(loader_, &EpisodeLoader::episodeKnown, this, &PlaybackSession::noteEpisode);
    connect(loader_, &EpisodeLoader::roadEnded, this, [this] {
        // Set before the call, because prefetchNext checks it. It stays set until the next
        // playFile, so changes of the play list or the mode can start a prefetch again.
        roadEnded_ = true;
        prefetchNext();
    });
    connect(loader_, &EpisodeLoader::danmakuFileLoaded, this, [this](const DanmakuTable& table) {
        danmaku_->replaceFromFile(table);
        emit localDanmakuLoaded();
    });
    connect(loader_, &EpisodeLoader::subtitleReady, this, [this](const SubtitleRef& subtitle) {
        player_->setCurrentSubTitleFile(subtitle);
        emit subtitleApplied();
    });
    connect(loader_, &EpisodeLoader::failed, this, [this](const Error& error) {
        emit failed(error);
        // A video that cannot be read is passed over, as one libVLC cannot play is.
        if (error.domain() == NetworkError::fileDomain) {
            // Counts on from the loader's file and not from the engine's current item: the engine
            // is given a file in beginPlayback, which an unreadable one never reached. Errors of
            // other domains are reported without leaving the item.
            playNextAfter(loader_->file());
        }
    });
    connect(loader_, &EpisodeLoader::notice, this, &PlaybackSession::notice);
}

// MARK: - State

QString PlaybackSession::title() const {
    const FileRef file = loader_->file();
    return PlayerRules::mediaTitle(loader_->match(), file ? file->url().fileName() : QString());
}

bool PlaybackSession::isPlaying() const {
    return player_->isPlaying();
}

const FileList& PlaybackSession::playList() const {
    return player_->playList();
}

QString PlaybackSession::danmakuSourceText() const {
    return danmaku_->sourceText(loader_->match(), loader_->localDanmakuName());
}

void PlaybackSession::announceTitle() {
    emit titleChanged(title());
}

void PlaybackSession::noteEpisode(qint64 episodeId) {
    announceTitle();
    const FileRef file = loader_->file();
    // A url that did not come through openFiles has no entry; value() then gives a null pointer
    // and the title is all that is updated.
    const auto item = file ? playItemMap_.value(file->url()) : nullptr;
    if (!item) {
        return;
    }
    // Must be worked out before episodeId is overwritten below. If playback began with 0 and
    // episode 42 becomes known, this is true and the offer is made; a second call with 42 finds 42
    // stored and offers nothing. Before playback began the engine has another item or none, so the
    // id is just stored and beginPlayback makes the offer.
    const bool first = item->episodeId == 0 && player_->currentPlayItem() &&
                       player_->currentPlayItem()->url() == file->url();
    item->episodeId = episodeId;
    // Playback began before the episode was known: the offer comes now.
    if (first && episodeId != 0) {
        watchPosition_->offerResume(episodeId);
    }
}

void PlaybackSession::prefetchNext() {
    // Called from several places, often more than once for the same item; prefetch() itself passes
    // over an item it already has.
    if (roadEnded_ && player_->currentPlayItem()) {
        prefetcher_->prefetch();
    }
}

// MARK: - The engine's reports

void PlaybackSession::onStatusChanged(PlayerStatus status) {
    if (status == PlayerStatus::playing) {
        // libVLC may have no audio output before playback, so the kept volume is applied again
        // whenever it reports playing.
        transport_->applyKeptVolume();
        danmaku_->start();
    } else {
        danmaku_->pause();
    }
    // Stored before the signal, so a receiver that reads state() sees the new value.
    state_ = status;
    emit stateChanged(status);
    if (status == PlayerStatus::playing) {
        leftAtEnd_ = false;
    }
}

void PlaybackSession::onTimeChanged() {
    danmaku_->feed();
    emit positionChanged(position());
    // The engine settles at the end of the play list when nothing follows: playback is left.
    if (player_->isAtEnd() && !leftAtEnd_) {
        // Time reports can go on at the end, and this flag makes playbackLeft go out once. It is
        // set before the signal and cleared when the engine next reports playing.
        leftAtEnd_ = true;
        emit playbackLeft();
    }
}

// MARK: - Opening files

void PlaybackSession::openFiles(const FileList& files) {
    FileList added;
    added.reserve(files.size());
    for (const FileRef& file : files) {
        if (!file) {
            continue;
        }
        // A file removed from the play list comes back; its item keeps what was learnt of it.
        if (!playItemMap_.contains(file->url())) {
            playItemMap_.insert(file->url(), std::make_shared<PlayItem>(file));
        }
        added.push_back(file);
    }
    // At once, so that whoever follows the play list hears of the change once.
    player_->add(added);
    // With an empty list or a null first entry the other files are still added, but nothing
    // starts.
    if (files.empty() || !files.front() || player_->playList().empty()) {
        return;
    }
    const FileRef& first = files.front();
    // Looks the file up by url, since the list may hold another object for the same file, and
    // plays it if the engine really has it. The return ends the walk because playFile may lead to
    // changes of the list.
    for (const FileRef& entry : player_->playList()) {
        if (entry->url() == first->url()) {
            playFile(first);
            return;
        }
    }
}

void PlaybackSession::openUrls(const QList<QUrl>& urls) {
    // Addresses the item's sources accept are used up here and open nothing. The others go to the
    // opener, whose filesFound leads to openFiles.
    if (sources_->addUrls(urls)) {
        return;
    }
    if (!shares_) {
        opener_->open(urls);
        return;
    }
    // The connector belongs to someone else and may answer after this session is gone, so its
    // callback holds a guarded pointer instead of this.
    QPointer<PlaybackSession> self(this);
    shares_->unlock(urls, [self](const Result<QList<QUrl>>& ready) {
        if (!self) return;
        if (!ready) {
            emit self->failed(ready.error());
            return;
        }
        self->opener_->open(ready.value());
    });
}

void PlaybackSession::openPicked(const FileList& files) {
    // Several files go to openFiles together, whatever their kinds, and so does an empty list,
    // which then starts nothing. Past this check there is exactly one file, so front() is valid.
    if (files.size() != 1) {
        openFiles(files);
        return;
    }
    const FileRef& file = files.front();
    if (isSubtitleFile(file->url())) {
        loader_->loadSubtitleFile(file);
    } else if (isDanmakuFile(file->url()) ||
               file->url().path().endsWith(QLatin1String(".json"), Qt::CaseInsensitive)) {
        addDanmakuFile(file);
    } else {
        openFiles(files);
    }
}

// MARK: - Playing an item

void PlaybackSession::playFile(const FileRef& file) {
    if (!file) {
        return;
    }
    // Needs the engine's current item and position, so it has to come before stop().
    saveWatchPosition();
    player_->stop();
    // The loader still holds the previous item here, so item() and title() are those of the old
    // one; receivers must use the signal's argument.
    emit itemChanged(file);
    // Cleared before load, so that a road ending while the loader works isn't wiped out
    // afterwards.
    roadEnded_ = false;
    // What was got ready for this item stands in for its road; anything else is dropped.
    std::optional<PrefetchedEpisode> ahead = prefetcher_->take(file);
    // Has to follow take(), or the episode got ready for this very file would be lost.
    prefetcher_->drop();
    loader_->load(file, std::move(ahead));
    danmaku_->reset();
    // title() reads the loader's file and match, so before load it would give the previous item's
    // name.
    announceTitle();
}

bool PlaybackSession::selectEpisode(const FileRef& file, qint64 episodeId,
                                    const std::optional<Match>& choice) {
    // The choice may arrive after the user moved on to another item. It is then refused by url,
    // and nothing changes.
    if (!file || !loader_->file() || file->url() != loader_->file()->url()) {
        return false;
    }
    loader_->selectEpisode(episodeId, choice);
    return true;
}

bool PlaybackSession::playWithoutDanmaku(const FileRef& file) {
    if (!file || !loader_->file() || file->url() != loader_->file()->url()) {
        return false;
    }
    loader_->chooseNoDanmaku();
    return true;
}

void PlaybackSession::rematch() {
    FileRef file = player_->currentPlayItem();
    // With nothing current, the first entry of the play list is asked about; with an empty list
    // nothing is emitted.
    if (!file && !player_->playList().empty()) {
        file = player_->playList().front();
    }
    if (file) {
        emit matchNeeded(file, false, std::nullopt);
    }
}

void PlaybackSession::beginPlayback(const FileRef& file, qint64 episodeId, DanmakuTable danmaku,
                                    EpisodeLoader::Origin origin) {
    // The danmaku are in place before the engine plays, because its first reports call start() and
    // feed() on them. The table is moved from here on, which is why the log below asks danmaku_
    // for the count.
    danmaku_->begin(std::move(danmaku), origin);
    player_->play(file);
    transport_->applyKept();

    const auto item = playItemMap_.value(file->url());
    if (item) {
        // A 0 replaces an episode known from an earlier playing too. That is what lets noteEpisode
        // see the episode as new and offer to resume when the service answers after the picture.
        item->episodeId = episodeId;
    }
    logDanmaku(QStringLiteral("开始播放 %1 弹幕 %2 条").arg(file->url().fileName()).arg(danmaku_->count()));
    emit playbackBegan(file->url(), episodeId);
    if (item) {
        watchPosition_->offerResume(episodeId);
    }
}

void PlaybackSession::countDanmaku() {
    // The count belongs to the item it was made for.
    const quint64 generation = loader_->generation();
    danmaku_->countBlocked([this, generation](const DanmakuFilter::Count& count) {
        if (isCurrent(generation)) {
            emit danmakuCounted(count);
        }
    });
}

void PlaybackSession::saveWatchPosition() {
    const FileRef current = player_->currentPlayItem();
    if (!current) {
        return;
    }
    if (const auto item = playItemMap_.value(current->url())) {
        // resume() passes a saved position to seek, which takes a progress 0…1, so this session's
        // own position(), in seconds, would not do here.
        watchPosition_->save(item->episodeId, player_->position());
    }
}

void PlaybackSession::resume(double position, quint64 generation) {
    if (isCurrent(generation)) {
        seek(position);
    }
}

// MARK: - Commands

void PlaybackSession::stop() {
    saveWatchPosition();
    player_->stop();
    emit playbackLeft();
}

void PlaybackSession::replacePlayList(const FileList& files) {
    saveWatchPosition();
    // Walks a copy, because remove() changes the engine's list. playItemMap_ is left as it is, so
    // a file that is also in the new list keeps its episode.
    for (const FileRef& old : FileList(player_->playList())) {
        player_->remove(old);
    }
    openFiles(files);
}

void PlaybackSession::playNext() {
    playNextAfter(player_->currentPlayItem());
}

void PlaybackSession::playNextAfter(const FileRef& item) {
    // Follows the order of the list; the play mode isn't passed on. The urls are gathered one for
    // one, so the index found in them also holds for the play list. When no entry follows, what
    // plays is left alone.
    QList<QUrl> urls;
    for (const FileRef& entry : player_->playList()) {
        urls.append(entry->url());
    }
    const auto next = PlayerRules::nextIndex(urls, item ? std::optional<QUrl>(item->url()) : std::nullopt);
    if (next) {
        playFile(player_->playList()[static_cast<std::size_t>(*next)]);
    }
}

void PlaybackSession::preferenceChanged(KeyName key) {
    if (key == KeyName::playerMode) {
        applyPlayMode();
    } else if (key == KeyName::danmakuDensityCurve) {
        densityCurve_->setEnabled(services_.preferences.danmakuDensityCurve.get());
    }
}

void PlaybackSession::takeScreenshot(ScreenshotTaker::OverlayCallBack overlay) {
    // The title and position are read now, as the saving happens later on a worker, when another
    // item may be playing.
    screenshots_->take(player_->snapshotCallBack(), title(), position(), std::move(overlay));
}

void PlaybackSession::applyPlayMode() {
    const PlayMode before = player_->playMode();
    player_->setPlayMode(services_.preferences.playerMode());
    // Compares what the engine holds before and after, so a preference change that leaves the mode
    // as it was doesn't throw away a prefetch.
    if (player_->playMode() == before) {
        return;  // the same item comes next: what is being got ready stays
    }
    // The engine already has the new mode here, which the prefetcher needs to choose the next
    // item.
    prefetcher_->drop();
    prefetchNext();
}
