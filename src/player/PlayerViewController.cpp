#include "player/PlayerViewController.h"

#include <QAction>
#include <QApplication>
#include <QResizeEvent>
#include <QTimer>

#include "danmaku/DanmakuFilter.h"
#include "danmaku/render/DanmakuEngine.h"
#include "files/FileManagerProtocol.h"
#include "files/LocalFile.h"
#include "files/URLFilterType.h"
#include "match/MatchsViewController.h"
#include "media/MediaPlayer.h"
#include "network/NetworkError.h"
#include "network/NetworkManager.h"
#include "player/DanmakuLayer.h"
#include "player/FolderOpener.h"
#include "player/LoadingProgressHud.h"
#include "player/MatchWindowPresenter.h"
#include "player/PlayerRules.h"
#include "player/ui/MissingDanmakuIndicator.h"
#include "player/ui/PlayerUIBottomView.h"
#include "player/ui/PlayerUIView.h"
#include "storage/Preferences.h"
#include "support/Background.h"
#include "support/Deliver.h"
#include "ui/BaseView.h"
#include "ui/Button.h"
#include "ui/DragView.h"
#include "ui/Hud.h"
#include "ui/MediaView.h"
#include "ui/WindowController.h"

PlayerViewController::PlayerViewController(QWidget* parent)
    : PlayerViewController(PlayerServices::shared(), parent) {}

PlayerViewController::PlayerViewController(PlayerServices services, QWidget* parent)
    : ViewController(parent),
      services_(services),
      danmaku_(new DanmakuLayer(services.preferences, this)),
      loader_(new EpisodeLoader(services, this)),
      matchWindow_(new MatchWindowPresenter(this)),
      loadingHud_(new LoadingProgressHud(this, loader_)),
      opener_(new FolderOpener(this)),
      keys_(new PlayerKeyHandler(this, keyCommands())),
      watchPosition_(new WatchPositionKeeper(services.history, loader_, this, watchPositionHooks())),
      volume_(PlayerRules::storedVolume(services.preferences.playerVolume.get())) {
    connect(matchWindow_, &MatchWindowPresenter::shown, this, &PlayerViewController::matchWindowShown);
    connect(opener_, &FolderOpener::filesFound, this, &PlayerViewController::openFiles);
    connect(watchPosition_, &WatchPositionKeeper::promptShown, this, &PlayerViewController::resumePromptShown);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    feeder_ = std::make_unique<DanmakuFeeder>(danmakuEngine(), services_.preferences);
    feeder_->applyFilterPreferences();
    connectLoader();
}

PlayerKeyHandler::Commands PlayerViewController::keyCommands() {
    PlayerKeyHandler::Commands commands;
    commands.toggleFullScreen = [this] {
        if (window() && window()->isVisible()) {
            toggleFullScreen();
        }
    };
    commands.togglePlay = [this] { togglePlay(); };
    commands.jump = [this](double seconds) { jump(seconds); };
    commands.changeVolume = [this](double delta) { changeVolume(delta); };
    commands.pointerMoved = [this] { uiView()->showControlView(); };
    return commands;
}

WatchPositionKeeper::Hooks PlayerViewController::watchPositionHooks() {
    WatchPositionKeeper::Hooks hooks;
    hooks.length = [this] { return player()->length(); };
    hooks.resume = [this](double position) {
        seek(position);
        uiView()->showControlView();
    };
    return hooks;
}

PlayerViewController::~PlayerViewController() {
    delete keys_;
    saveWatchPosition();
    closeMatchWindow();
    if (player_) {
        player_->setDelegate(nullptr);
    }
}

// MARK: - Parts

DragView* PlayerViewController::dragView() {
    if (!dragView_) {
        auto* view = new DragView(this);
        QPointer<PlayerViewController> self(this);
        view->dragUrlsCallBack = [self](const QList<QUrl>& urls) {
            if (self) {
                self->openUrls(urls);
            }
        };
        // The overlay and the picture stack over the drop target: the whole screen takes drops.
        view->takeDropsOf(this);
        dragView_ = view;
    }
    return dragView_;
}

BaseView* PlayerViewController::containerView() {
    if (!containerView_) {
        containerView_ = new BaseView(this);
        containerView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    return containerView_;
}

DanmakuEngine* PlayerViewController::danmakuEngine() {
    return danmaku_->engine();
}

BaseView* PlayerViewController::danmakuCanvas() {
    return danmaku_->canvas();
}

DanmakuView* PlayerViewController::danmakuView() const {
    return danmaku_->view();
}

BaseView* PlayerViewController::danmakuArea() const {
    return danmaku_->area();
}

MediaPlayer* PlayerViewController::player() {
    if (!player_) {
        player_ = new MediaPlayer(this);
        player_->setDelegate(this);
        // A file libVLC cannot play is said so, and the play list goes on.
        connect(player_, &MediaPlayer::playbackFailed, this, [this](const FileRef& item) {
            showError(this, Error(QStringLiteral("MediaPlayer"), 1,
                                  tr("无法播放 %1").arg(item ? item->url().fileName() : QString())));
            playNext();
        });
        // The length comes once libVLC has opened the file, after playback began.
        connect(player_, &MediaPlayer::lengthChanged, this, [this] { uiView()->updateTime(); });
    }
    return player_;
}

QFont PlayerViewController::danmakuFont() {
    return danmaku_->font();
}

const FileList& PlayerViewController::playList() {
    return player()->playList();
}

FileRef PlayerViewController::currentPlayItem() {
    return player()->currentPlayItem();
}

WindowController* PlayerViewController::matchWindowController() const {
    return matchWindow_->windowController();
}

// MARK: - View

void PlayerViewController::loadView() {
    setPreferredContentSize(QSize(800, 600));
}

void PlayerViewController::viewDidLoad() {
    // Back to front: the drop target, the picture with its danmaku, the overlay.
    dragView();
    containerView()->raise();
    QWidget* video = new MediaView(player()->frameSink(), containerView());
    video->setAttribute(Qt::WA_TransparentForMouseEvents);
    video->setGeometry(rect());
    video->show();
    videoView_ = video;
    danmaku_->attach(containerView(), static_cast<MediaView*>(video));
    uiView()->raise();
    uiView()->showControlView();
    updateOpenButton();
    layoutViews();

    player()->setPlayMode(services_.preferences.playerMode());
    // Pointer movement anywhere over the screen brings the bars back; the player's keys work
    // wherever the focus is inside the screen.
    keys_->install();
}

void PlayerViewController::takeOverOpenItem(QAction* open) {
    if (!open) {
        return;
    }
    open->disconnect(this);
    connect(open, &QAction::triggered, this, &PlayerViewController::pickFile);
    open->setEnabled(true);
}

void PlayerViewController::resizeEvent(QResizeEvent* event) {
    ViewController::resizeEvent(event);
    layoutViews();
}

void PlayerViewController::changeEvent(QEvent* event) {
    ViewController::changeEvent(event);
    // Back from the preferences: an address set there is tried at once.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        updateMissingDanmaku();
        const std::optional<Error>& missing = loader_->missingDanmaku();
        if (missing && missing->is(NetworkError::domain, NetworkError::serviceNotSet) &&
            !NetworkManager::isPlaceholderHost(services_.preferences.host.get())) {
            loader_->retry();
        }
    }
}

void PlayerViewController::layoutViews() {
    if (!isViewLoaded()) {
        return;
    }
    dragView()->setGeometry(rect());
    containerView()->setGeometry(rect());
    if (videoView_) {
        videoView_->setGeometry(containerView()->rect());
    }
    uiView()->setGeometry(rect());
    danmaku_->layout();
}

void PlayerViewController::updateOpenButton() {
    uiView()->setShowOpenButton(player()->playList().empty());
}

// MARK: - Opening files

void PlayerViewController::openFiles(const FileList& files) {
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
    player()->add(added);
    if (files.empty() || !files.front() || player()->playList().empty()) {
        return;
    }
    const FileRef& first = files.front();
    for (const FileRef& entry : player()->playList()) {
        if (entry->url() == first->url()) {
            playFile(first);
            return;
        }
    }
}

void PlayerViewController::openUrls(const QList<QUrl>& urls) {
    opener_->open(urls);
}

void PlayerViewController::pickFile() {
    const FileRef current = player()->currentPlayItem();
    const FileRef base = current ? current : LocalFile::defaultFolder();
    // The folder that holds the current item, or the one that holds the documents folder.
    const QUrl folder = base->url().adjusted(QUrl::StripTrailingSlash).adjusted(QUrl::RemoveFilename);
    base->fileManager().pickFiles(
        LocalFile::make(folder), this,
        URLFilterType{URLFilterType::video | URLFilterType::subtitle | URLFilterType::danmaku}, false,
        deliverTo(this, [this](const Result<FileList>& result) { handlePickedFiles(result); }));
}

void PlayerViewController::handlePickedFiles(const Result<FileList>& result) {
    if (!result.ok()) {
        return;
    }
    const FileList& files = result.value();
    if (files.size() != 1) {
        openFiles(files);
        return;
    }
    const FileRef& file = files.front();
    if (isSubtitleFile(file->url())) {
        loader_->loadSubtitleFile(file);
    } else if (isDanmakuFile(file->url())) {
        loader_->loadDanmakuFile(file);
    } else {
        openFiles(files);
    }
}

// MARK: - Playing a file

void PlayerViewController::playFile(const FileRef& file) {
    if (!file) {
        return;
    }
    saveWatchPosition();
    player()->stop();
    closeMatchWindow();
    loadingHud_->showMatching();
    loader_->load(file);
    nowPlaying_.reset();
    updateTitle();
}

void PlayerViewController::updateTitle() {
    const FileRef file = loader_->file();
    const QString fileName = file ? file->url().fileName() : QString();
    const std::optional<Match>& match = loader_->match();
    uiView()->setTitle(NowPlaying::barTitle(match, fileName));
    const QString title = PlayerRules::windowTitle(PlayerRules::mediaTitle(match, fileName),
                                                   QCoreApplication::applicationName());
    if (QWidget* shown = window(); shown && shown != this) {
        shown->setWindowTitle(title);
    }
    emit titleChanged(PlayerRules::mediaTitle(match, fileName));
}

QString PlayerViewController::danmakuSettingSourceText() {
    return nowPlaying_.sourceText(loader_->match(), loader_->localDanmakuName());
}

void PlayerViewController::connectLoader() {
    connect(loader_, &EpisodeLoader::matchNeeded, this,
            [this](const FileRef& file, bool isMatched, const std::optional<QList<Match>>& matches) {
                showMatchWindow(isMatched, matches, file);
            });
    connect(loader_, &EpisodeLoader::danmakuReady, this,
            [this](const FileRef& file, qint64 episodeId, const DanmakuTable& table,
                   EpisodeLoader::Origin origin) {
                nowPlaying_.noteDanmaku(origin, table);
                updateTitle();
                beginPlayback(file, episodeId, table);
                loader_->loadSubtitles();
                if (origin == EpisodeLoader::Origin::localFile) {
                    showHUD(this, tr("加载本地弹幕成功！"));
                } else if (!table.empty()) {
                    showLoadedCount();
                }
            });
    connect(loader_, &EpisodeLoader::danmakuReplaced, this,
            [this](qint64 episodeId, const DanmakuTable& table, EpisodeLoader::Origin origin) {
                nowPlaying_.noteDanmaku(origin, table);
                updateTitle();
                if (const FileRef file = loader_->file()) {
                    if (const auto item = playItemMap_.value(file->url())) {
                        item->episodeId = episodeId;
                    }
                }
                // From the current time on, without restarting the video.
                feeder_->setTable(table);
                feeder_->seek(danmakuEngine()->time() + danmakuEngine()->offsetTime());
                if (!table.empty() && origin == EpisodeLoader::Origin::service) {
                    showLoadedCount();
                }
                emit danmakuReplaced(episodeId);
            });
    connect(loader_, &EpisodeLoader::danmakuFileLoaded, this, [this](const DanmakuTable& table) {
        // The renderer's clock and the last second stay: the new danmaku start with the next
        // second handed over.
        feeder_->setTable(table);
        nowPlaying_.noteDanmaku(EpisodeLoader::Origin::localFile, table);
        showHUD(this, tr("加载本地弹幕成功！"));
    });
    connect(loader_, &EpisodeLoader::subtitleReady, this, &PlayerViewController::applySubtitle);
    connect(loader_, &EpisodeLoader::failed, this, [this](const Error& error) {
        showError(this, error);
        // A video that cannot be read is passed over, as one libVLC cannot play is.
        if (error.domain() == NetworkError::fileDomain) {
            playNextAfter(loader_->file());
        }
    });
    connect(loader_, &EpisodeLoader::notice, this, [this](const QString& text) { showHUD(this, text); });
    connect(loader_, &EpisodeLoader::missingDanmakuChanged, this,
            &PlayerViewController::updateMissingDanmaku);
    MissingDanmakuIndicator* indicator = uiView()->bottomView()->missingDanmakuIndicator();
    connect(indicator, &MissingDanmakuIndicator::retryRequested, this, &PlayerViewController::retryDanmaku);
    connect(indicator, &MissingDanmakuIndicator::settingRequested, this, [this] {
        // The address may have been set since the note was drawn.
        if (NetworkManager::isPlaceholderHost(services_.preferences.host.get())) {
            emit serviceSettingRequested();
        } else {
            retryDanmaku();
        }
    });
}

void PlayerViewController::updateMissingDanmaku() {
    MissingDanmakuIndicator* indicator = uiView()->bottomView()->missingDanmakuIndicator();
    const std::optional<Error>& missing = loader_->missingDanmaku();
    if (!missing) {
        indicator->clear();
        return;
    }
    // The placeholder address of a fresh install is a setting to make: no retry would help.
    const bool notSet = missing->is(NetworkError::domain, NetworkError::serviceNotSet) &&
                        NetworkManager::isPlaceholderHost(services_.preferences.host.get());
    indicator->showReason(
        missing->description(),
        notSet ? MissingDanmakuIndicator::Action::openSetting : MissingDanmakuIndicator::Action::retry,
        loader_->isRetrying());
}

void PlayerViewController::showLoadedCount() {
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
            if (generation == loader_->generation()) {
                showHUD(this, DanmakuFilter::loadedText(count));
            }
        });
}

void PlayerViewController::closeMatchWindow() {
    matchWindow_->close();
}

void PlayerViewController::showMatchWindow(bool isMatched, const std::optional<QList<Match>>& matches,
                                           const FileRef& file) {
    matchWindow_->show(isMatched, matches, file, this);
}

void PlayerViewController::didSelectEpisode(MatchsViewController* panel, qint64 episodeId) {
    if (!panel) {
        return;
    }
    selectEpisode(panel->file(), episodeId, MatchWindowPresenter::choiceFor(*panel, episodeId));
}

void PlayerViewController::didSelectPlayNow(MatchsViewController* panel) {
    if (!panel) {
        return;
    }
    playNow(panel->file());
}

void PlayerViewController::selectEpisode(const FileRef& file, qint64 episodeId,
                                         const std::optional<Match>& choice) {
    closeMatchWindow();
    if (!file || !loader_->file() || file->url() != loader_->file()->url()) {
        return;
    }
    loadingHud_->showEpisode();
    loader_->selectEpisode(episodeId, choice);
}

void PlayerViewController::playNow(const FileRef& file) {
    closeMatchWindow();
    if (!file || !loader_->file() || file->url() != loader_->file()->url()) {
        return;
    }
    loader_->chooseNoDanmaku();
}

void PlayerViewController::beginPlayback(const FileRef& file, qint64 episodeId, DanmakuTable danmaku) {
    feeder_->restart(std::move(danmaku));
    player()->play(file);
    // The speed chosen last time holds for every item until changed.
    const double rate = services_.preferences.playerSpeed.get();
    player()->setRate(static_cast<float>(rate));
    danmakuEngine()->setRate(rate);
    player()->setVolume(volume_);

    // Lay the surface out afresh for the new media.
    if (QWidget* video = videoView_) {
        video->resize(video->width() - 1, video->height() - 1);
        QTimer::singleShot(300, video, [this] { videoView_->setGeometry(containerView()->rect()); });
    }

    const auto item = playItemMap_.value(file->url());
    if (item) {
        item->episodeId = episodeId;
    }
    emit playbackBegan(file->url(), episodeId);
    if (item) {
        watchPosition_->offerResume(episodeId);
    }
}

void PlayerViewController::applySubtitle(const SubtitleRef& subtitle) {
    player()->setCurrentSubTitleFile(subtitle);
    showHUD(this, tr("加载本地字幕成功！"));
}

void PlayerViewController::saveWatchPosition() {
    if (!player_) {
        return;
    }
    const FileRef current = player_->currentPlayItem();
    if (!current) {
        return;
    }
    if (const auto item = playItemMap_.value(current->url())) {
        watchPosition_->save(item->episodeId, player_->position());
    }
}

void PlayerViewController::showResumePrompt(double position) {
    watchPosition_->showPrompt(position);
}

// MARK: - Danmaku scheduling

void PlayerViewController::timeChanged() {
    uiView()->updateTime();
    feeder_->feed();
}

void PlayerViewController::statusChanged(PlayerStatus status) {
    const bool playing = status == PlayerStatus::playing;
    if (playing) {
        // The audio output may only now exist: it takes the kept volume.
        if (player()->volume() != volume_) {
            player()->setVolume(volume_);
        }
        danmakuEngine()->start();
    } else {
        danmakuEngine()->pause();
    }
    uiView()->setIsPlay(playing);
}

void PlayerViewController::seek(double progress) {
    const double p = PlayerRules::clampProgress(progress);
    const double length = player()->length();
    player()->setPosition(static_cast<float>(p));
    if (p > 0.99) {
        player()->itemDidEnd();
    }
    feeder_->seek(length * p);
    uiView()->updateTime();
    emit positionJumped(length * p);
}

void PlayerViewController::setDensityRandomSource(DanmakuScheduler::RandomSource source) {
    feeder_->setDensityRandomSource(std::move(source));
}

// MARK: - Commands

void PlayerViewController::togglePlay() {
    if (player()->isAtEnd()) {
        // Again from the beginning, the danmaku with it.
        seek(0);
        player()->play();
    } else if (player()->isPlaying()) {
        player()->pause();
    } else {
        player()->play();
    }
}

void PlayerViewController::jump(double seconds) {
    const double length = player()->length();
    if (length == 0) {
        seek(0);
        return;
    }
    seek(PlayerRules::jumpProgress(length, currentTime(), seconds));
}

void PlayerViewController::changeVolume(double delta) {
    setVolume(PlayerRules::volumeAfter(volume_, delta));
    showHUD(this, tr("音量 %1%").arg(volume_));
}

void PlayerViewController::setVolume(int volume) {
    const int kept = PlayerRules::storedVolume(volume);
    // libVLC reports 0 until it has an audio output, so the kept value, not libVLC's, is the
    // one the next step starts from.
    player()->setVolume(kept);
    if (kept == volume_) {
        return;
    }
    volume_ = kept;
    services_.preferences.playerVolume.set(kept);
    emit volumeChanged(kept);
}

void PlayerViewController::playNext() {
    playNextAfter(player()->currentPlayItem());
}

void PlayerViewController::playNextAfter(const FileRef& item) {
    QList<QUrl> urls;
    for (const FileRef& entry : player()->playList()) {
        urls.append(entry->url());
    }
    const auto next = PlayerRules::nextIndex(urls, item ? std::optional<QUrl>(item->url()) : std::nullopt);
    if (!next) {
        return;
    }
    playFile(player()->playList()[static_cast<std::size_t>(*next)]);
}

void PlayerViewController::toggleFullScreen() {
    QWidget* shown = window();
    if (!shown) {
        return;
    }
    if (shown->isFullScreen()) {
        shown->showNormal();
    } else {
        shown->showFullScreen();
    }
}

double PlayerViewController::currentTime() {
    const qint64 ms = player()->time();
    return ms > 0 ? static_cast<double>(ms) / 1000.0 : 0.0;
}

double PlayerViewController::totalTime() {
    return player()->length();
}

double PlayerViewController::progress() {
    const float position = player()->position();
    return position > 0 ? position : 0.0;
}

PlayerUIView* PlayerViewController::uiView() {
    if (!uiView_) {
        auto* overlay = new PlayerUIView(this);
        overlay->setDelegate(this);
        overlay->setDataSource(this);
        overlay->setMouseTracking(true);
        uiView_ = overlay;
    }
    return uiView_;
}

void PlayerViewController::viewWillDisappear() {
    if (player_ && player_->isPlaying()) {
        player_->pause();
    }
    saveWatchPosition();
}
