/*
 * Builds the player screen and ties its parts to the playback session. The session holds the
 * playing state: its signals drive the overlay, the HUDs and the match window, while the user's
 * choices go back to it as calls. Construction makes the helpers and connects the signals;
 * viewDidLoad later stacks the widgets, and layoutViews sizes them from then on. The overlay, the
 * container and the drop target are made on first use, so their accessors can be called in any
 * order.
 */
#include "player/PlayerViewController.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QResizeEvent>
#include <QTimer>

#include "danmaku/render/DanmakuEngine.h"
#include "files/FileManagerProtocol.h"
#include "files/LocalFile.h"
#include "files/URLFilterType.h"
#include "match/MatchsViewController.h"
#include "media/MediaPlayer.h"
#include "player/BusyIndicator.h"
#include "player/DanmakuLayer.h"
#include "player/DanmakuSourcesPresenter.h"
#include "player/LoadingProgressHud.h"
#include "player/MatchWindowPresenter.h"
#include "player/MissingDanmakuPresenter.h"
#include "player/ui/GotoLastWatchPointView.h"
#include "player/ui/KeyListOverlay.h"
#include "player/ui/PlayerUIBottomView.h"
#include "player/ui/PlayerUIView.h"
#include "session/DanmakuDensityCurve.h"
#include "session/FolderOpener.h"
#include "session/PlayerRules.h"
#include "storage/Preferences.h"
#include "support/Deliver.h"
#include "ui/BaseView.h"
#include "ui/DragView.h"
#include "ui/Hud.h"
#include "ui/MediaView.h"

PlayerViewController::PlayerViewController(PlayerServices services, QWidget* parent)
    : PlayerViewController(new PlaybackSession(services), parent) {
    // This constructor made the session, so the screen becomes its parent and deletes it. With the
    // constructor below the session stays with whoever passed it in.
    session_->setParent(this);
}

PlayerViewController::PlayerViewController(PlaybackSession* session, QWidget* parent)
    : ViewController(parent),
      session_(session),
      danmaku_(new DanmakuLayer(session->services().preferences, session->danmakuEngine(), this)),
      matchWindow_(new MatchWindowPresenter(this, session->services().network)),
      loadingHud_(
          new LoadingProgressHud(this, session->loader(), [session] { return session->isPlaying(); })),
      folderBusy_(new BusyIndicator(this, tr("正在读取文件夹…"))),
      keys_(new PlayerKeyHandler(this, session->actions(), [this] { uiView()->showControlView(); })),
      missingDanmaku_(
          new MissingDanmakuPresenter(session, uiView()->bottomView()->missingDanmakuIndicator(), this)),
      sources_(new DanmakuSourcesPresenter(this, session)) {
    // The overlay exists from here on, before viewDidLoad: the initializers above needed its
    // missing-danmaku indicator.
    connect(matchWindow_, &MatchWindowPresenter::shown, this, &PlayerViewController::matchWindowShown);
    // Passed as a function because the top bar's height can change after construction.
    loadingHud_->setTopInset([this] { return uiView()->topViewFrame().height(); });
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends move events only while a button is down, and plain pointer
    // movement would not reach the key handler that brings the bars back.
    setMouseTracking(true);
    bindSession();
    bindAnnouncements();
    bindActions();
    connect(missingDanmaku_, &MissingDanmakuPresenter::serviceSettingRequested, this,
            &PlayerViewController::serviceSettingRequested);
}

PlayerViewController::~PlayerViewController() {
    // Goes first, which takes its filter off the application: its callback calls uiView(), which
    // must not run on a screen being torn down.
    delete keys_;
    // Cut before the save below, so that nothing the session emits from here on reaches this
    // half-destroyed screen.
    session_->disconnect(this);
    session_->saveWatchPosition();
    // The window reports its choices to this screen, so it may not stay open after it.
    matchWindow_->close();
}

// MARK: - Following the session

void PlayerViewController::bindSession() {
    PlaybackSession* s = session_;
    connect(s, &PlaybackSession::itemChanged, this, [this] {
        // An open match window belongs to the item before; a choice made there would be for the
        // wrong file.
        matchWindow_->close();
        loadingHud_->showMatching();
    });
    connect(s, &PlaybackSession::titleChanged, this, &PlayerViewController::updateTitle);
    connect(s, &PlaybackSession::stateChanged, this,
            [this](PlayerStatus status) { uiView()->setIsPlay(status == PlayerStatus::playing); });
    connect(s, &PlaybackSession::positionChanged, this, [this] { uiView()->updateTime(); });
    connect(s, &PlaybackSession::lengthChanged, this, [this] { uiView()->updateTime(); });
    connect(s, &PlaybackSession::playListChanged, this, &PlayerViewController::updateOpenButton);
    connect(s, &PlaybackSession::danmakuVisibleChanged, this,
            [this](bool visible) { danmakuCanvas()->setHidden(!visible); });
    connect(s, &PlaybackSession::matchNeeded, this,
            [this](const FileRef& file, bool isMatched, const std::optional<QList<Match>>& matches) {
                showMatchWindow(isMatched, matches, file);
            });
    connect(s, &PlaybackSession::resumeOffered, this, &PlayerViewController::showResumePrompt);
    // The signal is only a cue; the values are read from the session's curve when it arrives.
    connect(s->densityCurve(), &DanmakuDensityCurve::changed, this,
            [this] { uiView()->setDensityCurve(session_->densityCurve()->values()); });
    connect(s, &PlaybackSession::playbackBegan, this, [this] {
        // Lay the surface out afresh for the new media.
        if (QWidget* video = videoView_) {
            // One pixel less each way forces a real resize, as setting the same size again would
            // do nothing: 800x600 becomes 799x599 and returns to the container's full size 300 ms
            // later. With the video widget as the timer's context, the second step is dropped if
            // the widget is deleted meanwhile.
            video->resize(video->width() - 1, video->height() - 1);
            QTimer::singleShot(300, video, [this] { videoView_->setGeometry(containerView()->rect()); });
        }
    });
    FolderOpener* opener = s->folderOpener();
    connect(opener, &FolderOpener::busyChanged, folderBusy_, &BusyIndicator::setBusy);
    connect(opener, &FolderOpener::refused, this, [this](const Error& error) { showError(this, error); });
}

// Messages go to two places: those about loaded danmaku to the loading corner, the others through
// showHUD or showError over the screen.
void PlayerViewController::bindAnnouncements() {
    PlaybackSession* s = session_;
    connect(s, &PlaybackSession::failed, this, [this](const Error& error) { showError(this, error); });
    connect(s, &PlaybackSession::notice, this, [this](const QString& text) { showHUD(this, text); });
    // Danmaku join a playing video: said in the loading corner, off the picture's centre.
    connect(s, &PlaybackSession::localDanmakuLoaded, this,
            [this] { loadingHud_->showMessage(tr("加载本地弹幕成功！")); });
    connect(s, &PlaybackSession::subtitleApplied, this, [this] { showHUD(this, tr("加载本地字幕成功！")); });
    connect(s, &PlaybackSession::danmakuCounted, this, [this](const DanmakuFilter::Count& count) {
        loadingHud_->showMessage(DanmakuFilter::loadedText(count));
    });
    connect(s, &PlaybackSession::volumeStepped, this,
            [this](int volume) { showHUD(this, tr("音量 %1%").arg(volume)); });
    connect(s, &PlaybackSession::screenshotTaken, this, [this](const QString& path) {
        // Under the home folder as a shell writes it: shorter, and the part that tells.
        const QString home = QDir::homePath() + QLatin1Char('/');
        // home ends with a slash, so only paths truly inside it match: for /home/u, the file
        // /home/u/a.png is shown as ~/a.png, while /home/u2/a.png stays whole.
        const QString shown = path.startsWith(home) ? QStringLiteral("~/") + path.mid(home.size()) : path;
        showHUD(this, tr("截图已保存到 %1").arg(QDir::toNativeSeparators(shown)));
    });
}

void PlayerViewController::takeScreenshot() {
    session_->takeScreenshot();
}

void PlayerViewController::takeScreenshotWithDanmaku() {
    // The overlay is captured during this call, so the danmaku are those of the moment of the
    // request. While they are hidden it is an empty callback.
    session_->takeScreenshot(danmaku_ ? danmaku_->shownOverlay() : ScreenshotTaker::OverlayCallBack());
}

// Sets two titles from different sources: the bar's from the loader's match and the file name, the
// window's from the session's title and the application name. Without an item the file name is
// empty.
void PlayerViewController::updateTitle() {
    const FileRef file = session_->item();
    const QString fileName = file ? file->url().fileName() : QString();
    uiView()->setTitle(NowPlaying::barTitle(session_->loader()->match(), fileName));
    const QString title = PlayerRules::windowTitle(session_->title(), QCoreApplication::applicationName());
    // window() returns the screen itself when it stands alone; only a window around it gets the
    // title.
    if (QWidget* shown = window(); shown && shown != this) {
        shown->setWindowTitle(title);
    }
}

// MARK: - Parts

DragView* PlayerViewController::dragView() {
    if (!dragView_) {
        auto* view = new DragView(this);
        // The callback keeps a guarded pointer, so a drop that comes after the session is gone
        // does nothing.
        QPointer<PlaybackSession> session(session_);
        view->dragUrlsCallBack = [session](const QList<QUrl>& urls) {
            if (session) {
                session->openUrls(urls);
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
        // Also lets the mouse through the video and the danmaku inside, to whatever lies beneath.
        containerView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    return containerView_;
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

QFont PlayerViewController::danmakuFont() {
    return danmaku_->font();
}

WindowController* PlayerViewController::matchWindowController() const {
    return matchWindow_->windowController();
}

PlayerUIView* PlayerViewController::uiView() {
    if (!uiView_) {
        auto* overlay = new PlayerUIView(this);
        overlay->setDelegate(this);
        overlay->setDataSource(this);
        // Tracking is set for each widget separately; the overlay covers the screen, so the
        // screen's own setting would not be enough.
        overlay->setMouseTracking(true);
        uiView_ = overlay;
    }
    return uiView_;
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
    // attach went by the stored preference; the session's present state has the last word.
    danmakuCanvas()->setHidden(!session_->isDanmakuVisible());
    uiView()->raise();
    uiView()->showControlView();
    updateOpenButton();
    // Gives every part its size now; resize events that came before loading were ignored by
    // layoutViews.
    layoutViews();

    session_->applyPlayMode();
    // Pointer movement anywhere over the screen brings the bars back; the player's keys work
    // wherever the focus is inside the screen.
    keys_->install();
}

void PlayerViewController::resizeEvent(QResizeEvent* event) {
    ViewController::resizeEvent(event);
    layoutViews();
}

void PlayerViewController::changeEvent(QEvent* event) {
    ViewController::changeEvent(event);
    // Back from the preferences: an address set there is tried at once.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        missingDanmaku_->windowActivated();
    }
}

void PlayerViewController::layoutViews() {
    // A resize can arrive before viewDidLoad has put the parts in place, and the accessors below
    // would then create them too early.
    if (!isViewLoaded()) {
        return;
    }
    dragView()->setGeometry(rect());
    containerView()->setGeometry(rect());
    if (videoView_) {
        videoView_->setGeometry(containerView()->rect());
    }
    uiView()->setGeometry(rect());
    // Comes after the container has its new size, because the danmaku canvas is measured from the
    // container's rectangle.
    danmaku_->layout();
    if (keyList_) {
        keyList_->setGeometry(rect());
    }
}

void PlayerViewController::updateOpenButton() {
    uiView()->setShowOpenButton(session_->playList().empty());
}

void PlayerViewController::viewWillDisappear() {
    if (session_->isPlaying()) {
        session_->pause();
    }
    // Saved even if playback was already paused, so the position is kept however the screen is
    // left.
    session_->saveWatchPosition();
}

// MARK: - Asking the user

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
    // A failed result leaves the session as it is, without a message.
    if (result.ok()) {
        session_->openPicked(result.value());
    }
}

void PlayerViewController::showMatchWindow(bool isMatched, const std::optional<QList<Match>>& matches,
                                           const FileRef& file) {
    // Every opening through here starts as the item's own match; searchForSource marks it as a
    // search only after this call returns.
    sources_->forgetSearch();
    matchWindow_->show(isMatched, matches, file, this);
}

void PlayerViewController::didSelectEpisode(MatchsViewController* panel, qint64 episodeId) {
    // The source search gets the first look at the choice. Once it has taken it, the item keeps
    // its own episode and only the window closes.
    if (sources_->takeChoice(panel, episodeId)) {
        matchWindow_->close();
        return;
    }
    if (panel) {
        // The titles are looked up in the panel's lists, so this has to happen before
        // selectEpisode closes the window.
        selectEpisode(panel->file(), episodeId, MatchWindowPresenter::choiceFor(*panel, episodeId));
    }
}

void PlayerViewController::didSelectPlayNow(MatchsViewController* panel) {
    if (sources_->isSearching()) {
        // Looking for one more source: no choice, and the item's own danmaku stay.
        sources_->forgetSearch();
        matchWindow_->close();
        return;
    }
    if (panel) {
        playNow(panel->file());
    }
}

void PlayerViewController::selectEpisode(const FileRef& file, qint64 episodeId,
                                         const std::optional<Match>& choice) {
    matchWindow_->close();
    // The download HUD appears only if the session took the choice; otherwise there may be no
    // loading step to take it away again.
    if (session_->selectEpisode(file, episodeId, choice)) {
        loadingHud_->showEpisode();
    }
}

void PlayerViewController::playNow(const FileRef& file) {
    matchWindow_->close();
    session_->playWithoutDanmaku(file);
}

// The generation ties the prompt to the item it was offered for. It is checked here and again on
// the click, since the prompt can stay up while another item starts: an offer from generation 5
// does nothing once 6 is current.
void PlayerViewController::showResumePrompt(double position, quint64 generation) {
    if (!session_->isCurrent(generation)) {
        return;
    }
    auto* prompt = new GotoLastWatchPointView();
    prompt->setTimeString(GotoLastWatchPointView::resumeText(session_->length(), position));
    // The prompt may outlive this screen, so its callback checks a guarded pointer before touching
    // the session.
    QPointer<PlayerViewController> self(this);
    prompt->setDidClickGotoButton([self, position, generation] {
        if (self && self->session_->isCurrent(generation)) {
            self->session_->resume(position, generation);
            self->uiView()->showControlView();
        }
    });
    prompt->show(this);
    emit resumePromptShown(position);
}

void PlayerViewController::toggleFullScreen() {
    QWidget* shown = window();
    if (!shown) {
        return;
    }
    // The window itself is asked instead of a flag kept here, so the toggle is right even after
    // the desktop has changed the state.
    if (shown->isFullScreen()) {
        shown->showNormal();
    } else {
        shown->showFullScreen();
    }
}
