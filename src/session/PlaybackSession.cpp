#include "session/PlaybackSession.h"

#include "danmaku/render/DanmakuEngine.h"
#include "files/URLFilterType.h"
#include "media/MediaPlayer.h"
#include "network/NetworkError.h"
#include "session/DanmakuSourceList.h"
#include "session/FolderOpener.h"
#include "session/NextItemPrefetcher.h"
#include "session/PlayerRules.h"
#include "session/WatchPositionKeeper.h"
#include "storage/Preferences.h"
#include "support/Background.h"
#include "support/OmkLog.h"

namespace {

qsizetype countOf(const DanmakuTable& table) {
    qsizetype count = 0;
    for (const auto& [second, items] : table) {
        count += static_cast<qsizetype>(items.size());
    }
    return count;
}

// When the picture began and when its danmaku came, in the log at once: a benchmark and a
// report after a crash read them there.
void logDanmaku(const QString& message) {
    Omk::logInfo(QStringLiteral("PlaybackSession"), message, QStringLiteral("session/PlaybackSession.cpp"),
                 __LINE__, QStringLiteral("beginPlayback"));
    OmkLogHelper::flush();
}

}  // namespace

PlaybackSession::PlaybackSession(PlayerServices services, QObject* parent)
    : QObject(parent),
      services_(services),
      player_(new MediaPlayer(this)),
      engine_(new DanmakuEngine(this)),
      loader_(new EpisodeLoader(services, this)),
      opener_(new FolderOpener(this)),
      prefetcher_(new NextItemPrefetcher(services, player_, this)),
      watchPosition_(new WatchPositionKeeper(services.history, loader_, this)),
      feeder_(std::make_unique<DanmakuFeeder>(engine_, services.preferences, services.danmaku)),
      sources_(new DanmakuSourceList(services, this)),
      volume_(PlayerRules::storedVolume(services.preferences.playerVolume.get())) {
    engine_->setOffsetTime(static_cast<double>(services_.preferences.danmakuOffsetTime.get()));
    feeder_->applyFilterPreferences();
    player_->setPlayMode(services_.preferences.playerMode());
    connect(&services_.preferences, &Preferences::changed, this, &PlaybackSession::preferenceChanged);
    connect(opener_, &FolderOpener::filesFound, this, &PlaybackSession::openFiles);
    connect(watchPosition_, &WatchPositionKeeper::resumeOffered, this, &PlaybackSession::resumeOffered);
    connectEngine();
    connectLoader();
    connectSources();
}

PlaybackSession::~PlaybackSession() {
    saveWatchPosition();
    // The engine's last reports during its teardown find no one.
    player_->disconnect(this);
}

void PlaybackSession::connectEngine() {
    connect(player_, &MediaPlayer::statusChanged, this, &PlaybackSession::onStatusChanged);
    connect(player_, &MediaPlayer::timeChanged, this, &PlaybackSession::onTimeChanged);
    // The end of an item chose the next one; the engine itself starts nothing.
    connect(player_, &MediaPlayer::playItemRequested, this, &PlaybackSession::playFile);
    connect(player_, &MediaPlayer::playListChanged, this, &PlaybackSession::playListChanged);
    // What was got ready may no longer come next. Looked at again once the change is over: a
    // file opened is added, then played, and the item after it is the one to get ready.
    connect(player_, &MediaPlayer::playListChanged, this, [this] {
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
        if (item && current && item->url() != current->url()) {
            return;
        }
        emit failed(Error(QStringLiteral("MediaPlayer"), 1,
                          tr("无法播放 %1").arg(item ? item->url().fileName() : QString())));
        playNextAfter(item ? item : current);
    });
}

void PlaybackSession::connectLoader() {
    connect(loader_, &EpisodeLoader::matchNeeded, this, &PlaybackSession::matchNeeded);
    connect(loader_, &EpisodeLoader::danmakuReady, this,
            [this](const FileRef& file, qint64 episodeId, const DanmakuTable& table,
                   EpisodeLoader::Origin origin) {
                nowPlaying_.noteDanmaku(origin, table);
                announceTitle();
                // Before the service answered (picture first), the danmaku come later.
                beginPlayback(file, episodeId, table);
                loader_->loadSubtitles();
                if (origin == EpisodeLoader::Origin::localFile) {
                    emit localDanmakuLoaded();
                } else if (!table.empty()) {
                    countDanmaku();
                }
            });
    connect(loader_, &EpisodeLoader::danmakuReplaced, this,
            [this](qint64 episodeId, const DanmakuTable& table, EpisodeLoader::Origin origin) {
                nowPlaying_.noteDanmaku(origin, table);
                noteEpisode(episodeId);
                // From the current time on, without restarting the video: the seconds already
                // past are not flung onto the screen, only what would be on its way by now.
                feeder_->setTable(table);
                feeder_->seek(engine_->time() + engine_->offsetTime());
                logDanmaku(QStringLiteral("弹幕加入 %1 条 视频时间 %2 ms")
                               .arg(countOf(table))
                               .arg(qMax<qint64>(0, player_->time())));
                if (!table.empty() && origin == EpisodeLoader::Origin::service) {
                    countDanmaku();
                }
                emit danmakuReplaced(episodeId);
            });
    connect(loader_, &EpisodeLoader::episodeKnown, this, &PlaybackSession::noteEpisode);
    connect(loader_, &EpisodeLoader::roadEnded, this, [this] {
        roadEnded_ = true;
        prefetchNext();
    });
    connect(loader_, &EpisodeLoader::danmakuFileLoaded, this, [this](const DanmakuTable& table) {
        // The renderer's clock and the last second stay: the new danmaku start with the next
        // second handed over.
        feeder_->setTable(table);
        nowPlaying_.noteDanmaku(EpisodeLoader::Origin::localFile, table);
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

double PlaybackSession::position() const {
    const qint64 ms = player_->time();
    return ms > 0 ? static_cast<double>(ms) / 1000.0 : 0.0;
}

double PlaybackSession::length() const {
    return player_->length();
}

double PlaybackSession::progress() const {
    const float p = player_->position();
    return p > 0 ? p : 0.0;
}

double PlaybackSession::rate() const {
    return services_.preferences.playerSpeed.get();
}

const FileList& PlaybackSession::playList() const {
    return player_->playList();
}

QString PlaybackSession::danmakuSourceText() const {
    return nowPlaying_.sourceText(loader_->match(), loader_->localDanmakuName());
}

void PlaybackSession::setDensityRandomSource(DanmakuScheduler::RandomSource source) {
    feeder_->setDensityRandomSource(std::move(source));
}

void PlaybackSession::announceTitle() {
    emit titleChanged(title());
}

void PlaybackSession::noteEpisode(qint64 episodeId) {
    announceTitle();
    const FileRef file = loader_->file();
    const auto item = file ? playItemMap_.value(file->url()) : nullptr;
    if (!item) {
        return;
    }
    const bool first = item->episodeId == 0 && player_->currentPlayItem() &&
                       player_->currentPlayItem()->url() == file->url();
    item->episodeId = episodeId;
    // Playback began before the episode was known: the offer comes now.
    if (first && episodeId != 0) {
        watchPosition_->offerResume(episodeId);
    }
}

void PlaybackSession::prefetchNext() {
    if (roadEnded_ && player_->currentPlayItem()) {
        prefetcher_->prefetch();
    }
}

// MARK: - The engine's reports

void PlaybackSession::onStatusChanged(PlayerStatus status) {
    if (status == PlayerStatus::playing) {
        // The audio output may only now exist: it takes the kept volume.
        if (player_->volume() != volume_) {
            player_->setVolume(volume_);
        }
        engine_->start();
    } else {
        engine_->pause();
    }
    state_ = status;
    emit stateChanged(status);
}

void PlaybackSession::onTimeChanged() {
    feeder_->feed();
    emit positionChanged(position());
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
    if (files.empty() || !files.front() || player_->playList().empty()) {
        return;
    }
    const FileRef& first = files.front();
    for (const FileRef& entry : player_->playList()) {
        if (entry->url() == first->url()) {
            playFile(first);
            return;
        }
    }
}

void PlaybackSession::openUrls(const QList<QUrl>& urls) {
    if (addDanmakuSources(urls)) {
        return;
    }
    opener_->open(urls);
}

void PlaybackSession::openPicked(const FileList& files) {
    if (files.size() != 1) {
        openFiles(files);
        return;
    }
    const FileRef& file = files.front();
    if (isSubtitleFile(file->url())) {
        loader_->loadSubtitleFile(file);
    } else if (isDanmakuFile(file->url()) || file->url().path().endsWith(QLatin1String(".json"), Qt::CaseInsensitive)) {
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
    saveWatchPosition();
    player_->stop();
    emit itemChanged(file);
    roadEnded_ = false;
    // What was got ready for this item stands in for its road; anything else is dropped.
    std::optional<PrefetchedEpisode> ahead = prefetcher_->take(file);
    prefetcher_->drop();
    loader_->load(file, std::move(ahead));
    nowPlaying_.reset();
    announceTitle();
}

bool PlaybackSession::selectEpisode(const FileRef& file, qint64 episodeId,
                                    const std::optional<Match>& choice) {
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
    if (!file && !player_->playList().empty()) {
        file = player_->playList().front();
    }
    if (file) {
        emit matchNeeded(file, false, std::nullopt);
    }
}

void PlaybackSession::beginPlayback(const FileRef& file, qint64 episodeId, DanmakuTable danmaku) {
    feeder_->restart(std::move(danmaku));
    player_->play(file);
    // The speed chosen last time holds for every item until changed.
    const double speed = rate();
    player_->setRate(static_cast<float>(speed));
    engine_->setRate(speed);
    player_->setVolume(volume_);

    const auto item = playItemMap_.value(file->url());
    if (item) {
        item->episodeId = episodeId;
    }
    logDanmaku(
        QStringLiteral("开始播放 %1 弹幕 %2 条").arg(file->url().fileName()).arg(countOf(danmakuDic())));
    emit playbackBegan(file->url(), episodeId);
    if (item) {
        watchPosition_->offerResume(episodeId);
    }
}

void PlaybackSession::countDanmaku() {
    // Counting what the rules block walks the whole table: tens of milliseconds for a long
    // episode, so not on the GUI thread. The count belongs to the item it was made for.
    const quint64 generation = loader_->generation();
    Background::run(
        this,
        // No filter yet while a long block list is still being made: nothing counts as blocked.
        [filter = feeder_->filter(), table = feeder_->sharedTable()] {
            return filter ? filter->count(*table) : DanmakuFilter().count(*table);
        },
        [this, generation](const DanmakuFilter::Count& count) {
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
        watchPosition_->save(item->episodeId, player_->position());
    }
}

void PlaybackSession::resume(double position, quint64 generation) {
    if (isCurrent(generation)) {
        seek(position);
    }
}

// MARK: - Commands

void PlaybackSession::play() {
    player_->play();
}

void PlaybackSession::pause() {
    player_->pause();
}

void PlaybackSession::togglePlay() {
    if (player_->isAtEnd()) {
        // Again from the beginning, the danmaku with it.
        seek(0);
        player_->play();
    } else if (player_->isPlaying()) {
        player_->pause();
    } else {
        player_->play();
    }
}

void PlaybackSession::stop() {
    saveWatchPosition();
    player_->stop();
}

void PlaybackSession::seek(double progress) {
    const double p = PlayerRules::clampProgress(progress);
    const double seconds = length() * p;
    player_->setPosition(static_cast<float>(p));
    if (p > 0.99) {
        player_->itemDidEnd();
    }
    feeder_->seek(seconds);
    emit positionChanged(position());
    emit positionJumped(seconds);
}

void PlaybackSession::jump(double seconds) {
    const double total = length();
    if (total == 0) {
        seek(0);
        return;
    }
    seek(PlayerRules::jumpProgress(total, position(), seconds));
}

void PlaybackSession::playNext() {
    playNextAfter(player_->currentPlayItem());
}

void PlaybackSession::playNextAfter(const FileRef& item) {
    QList<QUrl> urls;
    for (const FileRef& entry : player_->playList()) {
        urls.append(entry->url());
    }
    const auto next = PlayerRules::nextIndex(urls, item ? std::optional<QUrl>(item->url()) : std::nullopt);
    if (next) {
        playFile(player_->playList()[static_cast<std::size_t>(*next)]);
    }
}

void PlaybackSession::setVolume(int volume) {
    const int kept = PlayerRules::storedVolume(volume);
    // libVLC reports 0 until it has an audio output, so the kept value, not libVLC's, is the
    // one the next step starts from.
    player_->setVolume(kept);
    if (kept == volume_) {
        return;
    }
    volume_ = kept;
    services_.preferences.playerVolume.set(kept);
    emit volumeChanged(kept);
}

void PlaybackSession::changeVolume(double delta) {
    setVolume(PlayerRules::volumeAfter(volume_, delta));
    emit volumeStepped(volume_);
}

void PlaybackSession::setRate(double rate) {
    // Applied when the preferences say it changed, as a change from anywhere else is.
    services_.preferences.playerSpeed.set(rate);
}

void PlaybackSession::applyRate() {
    const double speed = rate();
    player_->setRate(static_cast<float>(speed));
    engine_->setRate(speed);
    emit rateChanged(speed);
}

void PlaybackSession::preferenceChanged(KeyName key) {
    Preferences& preferences = services_.preferences;
    switch (key) {
        case KeyName::playerSpeed:
            applyRate();
            break;
        case KeyName::playerMode:
            applyPlayMode();
            break;
        case KeyName::showDanmaku:
            setDanmakuVisible(preferences.isShowDanmaku.get());
            break;
        case KeyName::danmakuOffsetTime:
            setDanmakuOffset(static_cast<int>(preferences.danmakuOffsetTime.get()));
            break;
        case KeyName::danmakuBlockList:
        case KeyName::danmakuShowScroll:
        case KeyName::danmakuShowTop:
        case KeyName::danmakuShowBottom:
        case KeyName::danmakuShowColored:
        case KeyName::danmakuMergeDuplicates:
            applyFilterPreferences();
            break;
        default:
            break;
    }
}

void PlaybackSession::applyPlayMode() {
    const PlayMode before = player_->playMode();
    player_->setPlayMode(services_.preferences.playerMode());
    if (player_->playMode() == before) {
        return;  // the same item comes next: what is being got ready stays
    }
    prefetcher_->drop();
    prefetchNext();
}

void PlaybackSession::setDanmakuVisible(bool visible) {
    if (visible == feeder_->isShown()) {
        return;
    }
    feeder_->setShown(visible);
    emit danmakuVisibleChanged(visible);
}

void PlaybackSession::setDanmakuOffset(int seconds) {
    engine_->setOffsetTime(static_cast<double>(seconds));
}
