#include "player/PlayerViewController.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QMenu>
#include <QResizeEvent>
#include <QTimer>
#include <QVariantAnimation>
#include <cmath>

#include "ui/WindowController.h"
#include "danmaku/DanmakuManager.h"
#include "danmaku/render/BaseDanmaku.h"
#include "danmaku/render/DanmakuEngine.h"
#include "danmaku/render/ScrollDanmaku.h"
#include "ui/DragView.h"
#include "files/LocalFile.h"
#include "files/URLFilterType.h"
#include "match/MatchsViewController.h"
#include "media/MediaPlayer.h"
#include "ui/MediaView.h"
#include "media/SubtitleManager.h"
#include "network/NetworkManager.h"
#include "player/PlayerRules.h"
#include "player/playlist/PlayerListViewController.h"
#include "player/settings/DanmakuSettingViewController.h"
#include "player/settings/MediaSettingViewController.h"
#include "player/ui/GotoLastWatchPointView.h"
#include "player/ui/PlayerUIView.h"
#include "player/ui/TimeTipsView.h"
#include "storage/HistoryManager.h"
#include "storage/Preferences.h"
#include "support/Deliver.h"
#include "ui/BaseView.h"
#include "ui/Button.h"
#include "ui/DanmakuView.h"
#include "ui/Hud.h"

namespace {

std::function<QMenu*()>& fileMenuProvider() {
    static std::function<QMenu*()> provider;
    return provider;
}

constexpr int kOpenItemTag = 100;

}  // namespace

PlayerViewController::PlayerViewController(QWidget* parent) : PlayerViewController(PlayerServices::shared(), parent) {}

PlayerViewController::PlayerViewController(PlayerServices services, QWidget* parent)
    : ViewController(parent), services_(services), loader_(new EpisodeLoader(services, this)) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    feeder_ = std::make_unique<DanmakuFeeder>(danmakuEngine(), services_.preferences);
    connectLoader();
}

PlayerViewController::~PlayerViewController() {
    qApp->removeEventFilter(this);
    saveWatchPosition();
    closeMatchWindow();
    if (player_) {
        player_->setDelegate(nullptr);
    }
}

void PlayerViewController::setFileMenuProvider(std::function<QMenu*()> provider) {
    fileMenuProvider() = std::move(provider);
}

// MARK: - Parts

DragView* PlayerViewController::dragView() {
    if (!dragView_) {
        auto* view = new DragView(this);
        QPointer<PlayerViewController> self(this);
        view->dragFilesCallBack = [self](const FileList& files) {
            if (self) {
                self->openFiles(files);
            }
        };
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
    if (!danmakuEngine_) {
        auto* engine = new DanmakuEngine(this);
        engine->setFlag(engine->flag() | DanmakuEngine::avoidOverlap);
        engine->setOffsetTime(static_cast<double>(services_.preferences.danmakuOffsetTime.get()));
        danmakuEngine_ = engine;
    }
    return danmakuEngine_;
}

BaseView* PlayerViewController::danmakuCanvas() {
    if (!danmakuCanvas_) {
        auto* canvas = new BaseView(containerView());
        canvas->setAttribute(Qt::WA_TransparentForMouseEvents);
        canvas->setOpacity(services_.preferences.danmakuAlpha.get());
        canvas->setHidden(!services_.preferences.isShowDanmaku.get());
        danmakuCanvas_ = canvas;
    }
    return danmakuCanvas_;
}

MediaPlayer* PlayerViewController::player() {
    if (!player_) {
        player_ = new MediaPlayer(this);
        player_->setDelegate(this);
    }
    return player_;
}

QFont PlayerViewController::danmakuFont() {
    if (!danmakuFont_) {
        danmakuFont_ = DanmakuManager::danmakuFont(services_.preferences.danmakuFontSize.get());
    }
    return *danmakuFont_;
}

const FileList& PlayerViewController::playList() {
    return player()->playList();
}

FileRef PlayerViewController::currentPlayItem() {
    return player()->currentPlayItem();
}

WindowController* PlayerViewController::matchWindowController() const {
    return matchWindowController_.data();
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
    danmakuCanvas()->raise();
    danmakuView_ = new DanmakuView(danmakuEngine(), danmakuCanvas());
    danmakuView_->show();
    uiView()->raise();
    uiView()->showControlView();
    updateOpenButton();
    layoutViews();

    player()->setPlayMode(services_.preferences.playerMode());
    takeOverOpenItem();

    // Pointer movement anywhere over the screen brings the bars back; the player's keys work
    // wherever the focus is inside the screen.
    qApp->installEventFilter(this);
}

void PlayerViewController::takeOverOpenItem() {
    QMenu* menu = fileMenuProvider() ? fileMenuProvider()() : nullptr;
    if (!menu) {
        return;
    }
    for (QAction* item : menu->actions()) {
        if (item->data().isValid() && item->data().toInt() == kOpenItemTag) {
            item->disconnect(this);
            connect(item, &QAction::triggered, this, &PlayerViewController::pickFile);
            item->setEnabled(true);
            return;
        }
    }
}

void PlayerViewController::resizeEvent(QResizeEvent* event) {
    ViewController::resizeEvent(event);
    layoutViews();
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
    layoutDanmakuArea();
}

void PlayerViewController::layoutDanmakuArea() {
    const QRect container = containerView()->rect();
    const int canvasHeight = static_cast<int>(
        container.height() * PlayerRules::canvasHeightFactor(services_.preferences.subtitleSafeArea.get()));
    danmakuCanvas()->setGeometry(0, 0, container.width(), canvasHeight);
    const int areaHeight =
        static_cast<int>(canvasHeight * PlayerRules::areaHeightFactor(services_.preferences.danmakuStoreProportion.get()));
    if (danmakuView_) {
        danmakuView_->setGeometry(0, 0, container.width(), areaHeight);
    }
}

void PlayerViewController::updateOpenButton() {
    uiView()->setShowOpenButton(player()->playList().empty());
}

// MARK: - Opening files

void PlayerViewController::openFiles(const FileList& files) {
    for (const FileRef& file : files) {
        if (!file || playItemMap_.contains(file->url())) {
            continue;
        }
        playItemMap_.insert(file->url(), std::make_shared<PlayItem>(file));
        player()->add(file);
    }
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
    uiView()->setTitle(file->url().fileName());
    if (progressHud_) {
        progressHud_->hideAfter(0, false);
    }
    progressHud_ = showProgress(this, tr("解析视频中..."));
    if (progressHud_) {
        progressHud_->setProgress(0);
    }
    episodeHud_ = false;
    loader_->load(file);
}

void PlayerViewController::connectLoader() {
    connect(loader_, &EpisodeLoader::progressChanged, this, [this](double progress) {
        if (!progressHud_) {
            return;
        }
        progressHud_->setProgress(progress);
        if (const auto text = PlayerRules::progressText(progress)) {
            progressHud_->setText(*text);
        }
    });
    connect(loader_, &EpisodeLoader::matchAnswered, this, [this] {
        if (progressHud_) {
            progressHud_->hideAfter(2.0, true);
        }
    });
    connect(loader_, &EpisodeLoader::commentsAnswered, this, [this](bool ok) {
        if (progressHud_) {
            if (ok && episodeHud_) {
                progressHud_->setText(tr("即将开始播放"));
                progressHud_->setProgress(1.0);
                progressHud_->hideAfter(0.5, true);
            } else {
                progressHud_->setProgress(1.0);
                progressHud_->hideAfter(0, true);
            }
        }
        episodeHud_ = false;
    });
    connect(loader_, &EpisodeLoader::matchNeeded, this,
            [this](const FileRef& file, bool isMatched, const std::optional<QList<Match>>& matches) {
                showMatchWindow(isMatched, matches, file);
            });
    connect(loader_, &EpisodeLoader::danmakuReady, this,
            [this](const FileRef& file, qint64 episodeId, const DanmakuTable& table, EpisodeLoader::Origin origin) {
                beginPlayback(file, episodeId, table);
                loader_->loadSubtitles();
                if (origin == EpisodeLoader::Origin::localFile) {
                    showHUD(this, tr("加载本地弹幕成功！"));
                }
            });
    connect(loader_, &EpisodeLoader::danmakuFileLoaded, this, [this](const DanmakuTable& table) {
        // The renderer's clock and the last second stay: the new danmaku start with the next
        // second handed over.
        feeder_->setTable(table);
        showHUD(this, tr("加载本地弹幕成功！"));
    });
    connect(loader_, &EpisodeLoader::subtitleReady, this, &PlayerViewController::applySubtitle);
    connect(loader_, &EpisodeLoader::failed, this, [this](const Error& error) { showError(this, error); });
}

void PlayerViewController::closeMatchWindow() {
    if (QPointer<WindowController> controller = matchWindowController_) {
        matchWindowController_ = nullptr;
        controller->windowWillCloseCallBack = nullptr;
        controller->close();
        controller->deleteLater();
    }
}

void PlayerViewController::showMatchWindow(bool isMatched, const std::optional<QList<Match>>& matches,
                                           const FileRef& file) {
    closeMatchWindow();
    if (!file) {
        return;
    }
    MatchsViewController* panel =
        matches ? new MatchsViewController(file, *matches, isMatched) : new MatchsViewController(file);
    panel->setDelegate(this);
    auto* controller = new WindowController(this);
    matchWindowController_ = controller;
    controller->setContentViewController(panel);
    controller->setWindowTitle(panel->title());
    controller->setFloating(true);
    QPointer<PlayerViewController> self(this);
    QPointer<WindowController> guard(controller);
    controller->windowWillCloseCallBack = [self, guard] {
        if (self && self->matchWindowController_ == guard) {
            self->matchWindowController_ = nullptr;
        }
        if (guard) {
            guard->deleteLater();
        }
    };
    controller->showCentered(window());
    emit matchWindowShown();
}

void PlayerViewController::didSelectEpisode(MatchsViewController* panel, qint64 episodeId) {
    if (!panel) {
        return;
    }
    selectEpisode(panel->file(), episodeId);
}

void PlayerViewController::didSelectPlayNow(MatchsViewController* panel) {
    if (!panel) {
        return;
    }
    playNow(panel->file());
}

void PlayerViewController::selectEpisode(const FileRef& file, qint64 episodeId) {
    closeMatchWindow();
    if (!file || !loader_->file() || file->url() != loader_->file()->url()) {
        return;
    }
    if (progressHud_) {
        progressHud_->hideAfter(0, false);
    }
    progressHud_ = showProgress(this, QString());
    if (progressHud_) {
        progressHud_->setText(tr("加载弹幕中..."));
        progressHud_->setProgress(0.5);
    }
    episodeHud_ = true;
    loader_->selectEpisode(episodeId);
}

void PlayerViewController::playNow(const FileRef& file) {
    closeMatchWindow();
    if (!file || !loader_->file() || file->url() != loader_->file()->url()) {
        return;
    }
    loader_->playWithoutService();
}

void PlayerViewController::beginPlayback(const FileRef& file, qint64 episodeId, DanmakuTable danmaku) {
    feeder_->restart(std::move(danmaku));
    player()->play(file);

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
        if (const auto position = PlayerRules::resumePosition(services_.history.storeObject(), episodeId)) {
            const double p = *position;
            const quint64 generation = loader_->generation();
            QTimer::singleShot(500, this, [this, p, generation] {
                // The prompt belongs to the item it was made for.
                if (generation == loader_->generation()) {
                    showResumePrompt(p);
                }
            });
        }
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
    const auto item = playItemMap_.value(current->url());
    if (!item) {
        return;
    }
    const auto write = PlayerRules::watchHistoryWrite(item->episodeId, player_->position());
    switch (write.action) {
        case PlayerRules::HistoryAction::none:
            break;
        case PlayerRules::HistoryAction::save:
            services_.history.saveWatchTime(write.key, write.position);
            break;
        case PlayerRules::HistoryAction::remove:
            services_.history.removeWatchTime(write.key);
            break;
    }
}

void PlayerViewController::showResumePrompt(double position) {
    auto* prompt = new GotoLastWatchPointView();
    prompt->setTimeString(GotoLastWatchPointView::resumeText(player()->length(), position));
    QPointer<PlayerViewController> self(this);
    const quint64 generation = loader_->generation();
    prompt->setDidClickGotoButton([self, position, generation] {
        // The prompt seeks only the item it was made for.
        if (self && generation == self->loader_->generation()) {
            self->seek(position);
            self->uiView()->showControlView();
        }
    });
    prompt->show(this);
    emit resumePromptShown(position);
}

// MARK: - Danmaku scheduling

void PlayerViewController::timeChanged() {
    uiView()->updateTime();
    feeder_->feed();
}

void PlayerViewController::statusChanged(PlayerStatus status) {
    const bool playing = status == PlayerStatus::playing;
    if (playing) {
        danmakuEngine()->start();
    } else {
        danmakuEngine()->pause();
    }
    uiView()->setIsPlay(playing);
}

void PlayerViewController::seek(double progress) {
    const double p = PlayerRules::clampProgress(progress);
    player()->setPosition(static_cast<float>(p));
    if (p > 0.99) {
        player()->itemDidEnd();
    }
    feeder_->seek(player()->length() * p);
    uiView()->updateTime();
}

void PlayerViewController::setDensityRandomSource(DanmakuScheduler::RandomSource source) {
    feeder_->setDensityRandomSource(std::move(source));
}

void PlayerViewController::applyDanmakuFont() {
    const QFont font = danmakuFont();
    for (const DanmakuHolder& holder : danmakuEngine()->displayedItems()) {
        if (holder.item) {
            holder.item->setFont(font);
        }
    }
}

void PlayerViewController::applyDanmakuSpeed(double speed) {
    for (const DanmakuHolder& holder : danmakuEngine()->displayedItems()) {
        if (auto* scrolling = dynamic_cast<ScrollDanmaku*>(holder.item.get())) {
            scrolling->setSpeed(speed);
        }
    }
}

void PlayerViewController::flash(QWidget* view) {
    if (!view) {
        return;
    }
    if (QPointer<QVariantAnimation> running = flashes_.value(view)) {
        running->stop();
        running->deleteLater();
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(QColor(20, 180, 9, static_cast<int>(std::lround(0.3 * 255))));
    animation->setEndValue(QColor(20, 180, 9, 0));
    animation->setDuration(500);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    QPointer<QWidget> target(view);
    connect(animation, &QVariantAnimation::valueChanged, this, [target](const QVariant& value) {
        if (target) {
            setBgColor(target, value.value<QColor>());
        }
    });
    connect(animation, &QVariantAnimation::finished, this, [this, target, animation] {
        if (target) {
            setBgColor(target, std::nullopt);
            if (flashes_.value(target) == animation) {
                flashes_.remove(target);
            }
        }
        animation->deleteLater();
    });
    flashes_.insert(view, animation);
    setBgColor(view, animation->startValue().value<QColor>());
    animation->start();
}

void PlayerViewController::showDanmakuAreaChange() {
    flash(danmakuView_);
    layoutDanmakuArea();
}

void PlayerViewController::showSafeAreaChange() {
    flash(danmakuCanvas());
    layoutDanmakuArea();
}

// MARK: - Engine delegate

void PlayerViewController::playItem(const FileRef& item) {
    playFile(item);
}

void PlayerViewController::playListChanged() {
    updateOpenButton();
}

// MARK: - Commands

void PlayerViewController::togglePlay() {
    if (player()->isPlaying()) {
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
    // Without an audio output libVLC reports 0 and ignores the new value.
    player()->setVolume(PlayerRules::volumeAfter(player()->volume(), delta));
}

void PlayerViewController::playNext() {
    QList<QUrl> urls;
    for (const FileRef& entry : player()->playList()) {
        urls.append(entry->url());
    }
    const FileRef current = player()->currentPlayItem();
    const auto next =
        PlayerRules::nextIndex(urls, current ? std::optional<QUrl>(current->url()) : std::nullopt);
    if (!next) {
        return;
    }
    playFile(player()->playList()[static_cast<std::size_t>(*next)]);
}

void PlayerViewController::dismissPresentedPanels() {
    for (ViewController* panel : presentedViewControllers()) {
        dismissViewController(panel);
    }
}

void PlayerViewController::searchDanmakuForCurrentFile() {
    dismissPresentedPanels();
    FileRef file = player()->currentPlayItem();
    if (!file && !player()->playList().empty()) {
        file = player()->playList().front();
    }
    if (!file) {
        return;
    }
    showMatchWindow(false, std::nullopt, file);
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

void PlayerViewController::presentPanel(ViewController* panel, QWidget* button) {
    if (!panel) {
        return;
    }
    presentAsPopover(panel, button ? button : this, QRect(), Qt::TopEdge);
}

void PlayerViewController::presentMediaSettingPanel(QWidget* button) {
    dismissPresentedPanels();
    auto* panel = new MediaSettingViewController(player());
    panel->setDelegate(this);
    presentPanel(panel, button);
}

void PlayerViewController::presentDanmakuSettingPanel(QWidget* button) {
    dismissPresentedPanels();
    auto* panel = new DanmakuSettingViewController();
    panel->setDelegate(this);
    presentPanel(panel, button);
}

void PlayerViewController::presentPlayerListPanel(QWidget* button) {
    dismissPresentedPanels();
    auto* panel = new PlayerListViewController();
    panel->setDelegate(this);
    presentPanel(panel, button);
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

void PlayerViewController::playerUIViewDidTouchPlayButton(PlayerUIView*) {
    togglePlay();
}

void PlayerViewController::playerUIViewDidTouchNextButton(PlayerUIView*) {
    playNext();
}

void PlayerViewController::playerUIViewDidTouchMediaButton(PlayerUIView*, Button* button) {
    presentMediaSettingPanel(button);
}

void PlayerViewController::playerUIViewDidTouchDanmakuButton(PlayerUIView*, Button* button) {
    presentDanmakuSettingPanel(button);
}

void PlayerViewController::playerUIViewDidTouchPlayerList(PlayerUIView*, Button* button) {
    presentPlayerListPanel(button);
}

void PlayerViewController::playerUIViewDidTouchOpenButton(PlayerUIView*) {
    pickFile();
}

void PlayerViewController::playerUIViewDidChangeProgress(PlayerUIView*, double value) {
    seek(value);
}

void PlayerViewController::playerUIViewDidDoubleClick(PlayerUIView*) {
    toggleFullScreen();
}

double PlayerViewController::playerUIViewCurrentTime(PlayerUIView*) {
    return currentTime();
}

double PlayerViewController::playerUIViewTotalTime(PlayerUIView*) {
    return totalTime();
}

double PlayerViewController::playerUIViewProgress(PlayerUIView*) {
    return progress();
}

// MARK: - Settings panels

void PlayerViewController::danmakuSettingDidChangeFontSize(int size) {
    danmakuFont_ = DanmakuManager::danmakuFont(size);
    applyDanmakuFont();
}

void PlayerViewController::danmakuSettingDidChangeSpeed(double speed) {
    applyDanmakuSpeed(speed);
}

void PlayerViewController::danmakuSettingDidChangeAlpha(double alpha) {
    danmakuCanvas()->setOpacity(alpha);
}

void PlayerViewController::danmakuSettingDidChangeProportion() {
    showDanmakuAreaChange();
}

void PlayerViewController::danmakuSettingDidChangeDensity() {}

void PlayerViewController::danmakuSettingDidChangeShowDanmaku(bool show) {
    danmakuCanvas()->setHidden(!show);
}

void PlayerViewController::danmakuSettingDidChangeOffsetTime(int offset) {
    danmakuEngine()->setOffsetTime(static_cast<double>(offset));
}

void PlayerViewController::danmakuSettingDidSelectSearchDanmaku() {
    searchDanmakuForCurrentFile();
}

void PlayerViewController::danmakuSettingDidSelectLoadDanmaku() {
    pickFile();
}

void PlayerViewController::mediaSettingDidChangeSubtitleSafeArea(bool on) {
    Q_UNUSED(on);
    showSafeAreaChange();
}

void PlayerViewController::mediaSettingDidChangePlayerSpeed(double rate) {
    player()->setRate(static_cast<float>(rate));
    danmakuEngine()->setRate(rate);
}

void PlayerViewController::mediaSettingDidChangePlayerMode() {
    player()->setPlayMode(services_.preferences.playerMode());
}

void PlayerViewController::mediaSettingDidSelectLoadSubtitle() {
    pickFile();
}

// MARK: - Keyboard and pointer

bool PlayerViewController::handleKey(int key) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (window() && window()->isVisible()) {
                toggleFullScreen();
            }
            return true;
        case Qt::Key_Tab:
            return true;
        case Qt::Key_Space:
            togglePlay();
            return true;
        case Qt::Key_Left:
            jump(-kShortJumpValue);
            return true;
        case Qt::Key_Right:
            jump(kShortJumpValue);
            return true;
        case Qt::Key_Down:
            changeVolume(-kVolumeAddingValue);
            return true;
        case Qt::Key_Up:
            changeVolume(kVolumeAddingValue);
            return true;
        default:
            return false;
    }
}

void PlayerViewController::keyPressEvent(QKeyEvent* event) {
    if (handleKey(event->key())) {
        event->accept();
        return;
    }
    ViewController::keyPressEvent(event);
}

bool PlayerViewController::event(QEvent* event) {
    // Tab belongs to the player, not to focus navigation.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
        handleKey(Qt::Key_Tab);
        return true;
    }
    return ViewController::event(event);
}

bool PlayerViewController::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseMove || type == QEvent::KeyPress) && watched != this) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && isAncestorOf(widget)) {
            if (type == QEvent::MouseMove) {
                uiView()->showControlView();
            } else if (handleKey(static_cast<QKeyEvent*>(event)->key())) {
                return true;
            }
        }
    }
    if (type == QEvent::MouseMove && watched == this) {
        uiView()->showControlView();
    }
    return ViewController::eventFilter(watched, event);
}

void PlayerViewController::viewWillDisappear() {
    if (player_ && player_->isPlaying()) {
        player_->pause();
    }
    saveWatchPosition();
}
