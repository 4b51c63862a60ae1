/*
 * Brings the player up, passes files to it and shuts it down. Launching builds the menu, then the
 * window controller, which creates the session, player screen, library and network shares; the
 * desktop bridge, the update check and the waiting paths follow. Paths to open gather in
 * launchPaths_ until launched_ is set, then are checked here before the session gets them. An
 * update answer passes a version decision before a panel shows it in the same window. Termination
 * lets go of background work and closes the log last.
 */
#include "app/AppDelegate.h"

#include <sys/stat.h>

#include <QAction>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "app/AppVersionViewController.h"
#include "app/Application.h"
#include "app/DesktopBridge.h"
#include "app/InfoPlistUtils.h"
#include "app/MainMenu.h"
#include "app/NetworkShares.h"
#include "danmaku/DanmakuFilter.h"
#include "danmaku/render/DanmakuStatsLog.h"
#include "files/FileManagers.h"
#include "files/LocalFile.h"
#include "files/LocalFileManager.h"
#include "files/LocalPath.h"
#include "files/PathAccess.h"
#include "library/LibraryMatcher.h"
#include "library/MediaLibrary.h"
#include "media/MediaPlayer.h"
#include "media/VideoFrameSink.h"
#include "network/NetworkManager.h"
#include "network/UpdateDecision.h"
#include "player/PlayerViewController.h"
#include "player/library/LibraryView.h"
#include "session/PlaybackSession.h"
#include "settings/GlobalSettingViewController.h"
#include "storage/Preferences.h"
#include "support/Background.h"
#include "support/Deliver.h"
#include "support/Diagnostic.h"
#include "support/LogCategories.h"
#include "support/OmkLog.h"
#include "ui/Hud.h"
#include "ui/PickFileDialog.h"
#include "ui/WindowController.h"

namespace {
// A QPointer, so it turns null by itself when the delegate is destroyed.
QPointer<AppDelegate>& currentDelegate() {
    static QPointer<AppDelegate> delegate;
    return delegate;
}
}  // namespace

AppDelegate::AppDelegate(QObject* parent) : QObject(parent) {
    currentDelegate() = this;
    PickFileDialog::install(LocalFileManager::shared());
    // Under a plain QCoreApplication the cast gives null, and neither the flush on losing focus
    // nor the termination steps are connected.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive) {
                applicationDidResignActive();
            }
        });
        connect(app, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
    }
}

// Deletes the window and then the menu while the delegate's members still exist; ~QObject would
// delete remaining children only after those are gone.
AppDelegate::~AppDelegate() {
    delete mainWindowController_;
    delete menu_;
}

// Null before a delegate is constructed and after it is destroyed.
AppDelegate* AppDelegate::current() {
    return currentDelegate().data();
}

void AppDelegate::applicationDidFinishLaunching() {
    // A second call does nothing, so the bridge, the update check and the rescan start once.
    if (launched_) {
        return;
    }
    launched_ = true;

    // An exception escaping an event handler ends the process instead of being ignored.
    Application::setCrashOnExceptions(true);

    // Has to precede mainWindowController(), which installs the menu bar and attaches the menu to
    // the session only if menu_ exists by then.
    buildMainMenu();

    // This call also creates session_, library_ and libraryView_, which the steps below use.
    WindowController* controller = mainWindowController();
    if (QMainWindow* window = controller->window()) {
        controller->showWindow();
        controller->center();
        // Nothing plays yet: the library is what the window shows.
        if (libraryView_) {
            libraryView_->showLibrary();
        }
        if (launchFullScreen_) {
            window->showFullScreen();
        }
    }

    if (DanmakuStatsLog* stats = DanmakuStatsLog::startFromEnvironment(session_->danmakuEngine(), this)) {
        std::shared_ptr<VideoFrameSink> sink = session_->player()->frameSink();
        // The lambda holds its own shared_ptr, so the counter can read the sink even after the
        // player has let go of it.
        stats->setVideoFrameCounter([sink] { return sink->framesTaken(); });
    }
    // What changed on disk while the player was closed.
    library_->rescan();
    startDesktopBridge();
    // Switched off, the service hears nothing of this start.
    if (services_.preferences.checkUpdate.get()) {
        checkUpdate();
    }
    openLaunchPaths();
}

void AppDelegate::applicationDidResignActive() {
    OmkLogHelper::flush();
}

// Needs session_, so it runs after the window is built. The signals are connected before start(),
// so a request that arrives at once finds its receiver.
void AppDelegate::startDesktopBridge() {
    desktop_ = new DesktopBridge(session_, QDBusConnection::sessionBus(), this);
    connect(desktop_, &DesktopBridge::raiseRequested, this, &AppDelegate::raiseMainWindow);
    connect(desktop_, &DesktopBridge::openRequested, this, &AppDelegate::openPaths);
    // Queued, so the quit runs from the event loop, after the code that emitted the signal has
    // returned.
    connect(desktop_, &DesktopBridge::quitRequested, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    desktop_->start();
}

void AppDelegate::applicationWillTerminate() {
    // Counts of blocked comments still running on workers are dropped, not waited for.
    DanmakuFilter::setWorkAbandoned(true);
    // Null when the program ends before launching got as far as the bridge.
    if (desktop_) {
        desktop_->release();
    }
    services_.network.endSession();
    // A worker may wait on a disk that never answers: the program ends without it.
    Background::abandon();
    OmkLogHelper::close();
}

// Looks through the menu's own actions, not its submenus, and returns the first match or null.
QAction* AppDelegate::menuItemWithTag(QMenu* menu, int tag) {
    if (!menu) {
        return nullptr;
    }
    for (QAction* action : menu->actions()) {
        // An action without data would read as 0 through toInt(), so without the isValid() check
        // it would match tag 0.
        if (action->data().isValid() && action->data().toInt() == tag) {
            return action;
        }
    }
    return nullptr;
}

void AppDelegate::buildMainMenu() {
    if (menu_) {
        return;
    }
    menu_ = new MainMenu(services_.preferences, recentFiles_, this);
    menu_->showPreferences = [this] { onGlobalSettingItemDidClick(); };
    menu_->toggleLibrary = [this] {
        // Looked up at the click, as the menu is built before the library view exists.
        if (libraryView_) libraryView_->toggle();
    };
    menu_->openNetworkLocation = [this] { openNetworkLocation(); };
    // Share files may come before the dialog does (a recent file, the command line).
    if (!shares_) shares_ = new NetworkShares(services_.preferences, this);
}

// Returns the existing controller, or builds the window with everything in it on the first call.
// The order matters: the session comes before the screen, the menu's attachment and the library,
// which all take it.
WindowController* AppDelegate::mainWindowController() {
    if (mainWindowController_) {
        return mainWindowController_;
    }
    auto* controller = new WindowController(this);
    // Stored before the rest is built, so a nested call during the building gets this controller
    // instead of starting a second one.
    mainWindowController_ = controller;
    QMainWindow* window = controller->window();
    if (menu_) {
        window->setMenuBar(menu_->bar());
    }
    session_ = new PlaybackSession(services_, this);
    if (!shares_) shares_ = new NetworkShares(services_.preferences, this);
    session_->setShareConnector(shares_->connector(window));
    auto* player = new PlayerViewController(session_, nullptr);
    screen_ = player;
    if (menu_) {
        menu_->attach(session_, player);
    }
    connect(player, &PlayerViewController::serviceSettingRequested, this,
            &AppDelegate::showServiceAddressSetting);
    controller->setContentViewController(player);
    library_ = new MediaLibrary(services_.preferences, services_.library, this);
    // The library is tied to the session before the matcher and the view, which take both, are
    // made.
    library_->attach(session_);
    new LibraryMatcher(services_.network, services_.library, library_, session_, library_);
    libraryView_ = new LibraryView(library_, session_, player);
    libraryView_->setNetwork(&services_.network);
    controller->setWindowTitle(InfoPlistUtils::appName());
    controller->setReleasedWhenClosed(true);
    controller->setFrameAutosaveName(QStringLiteral("MainWindow"));
    controller->windowWillCloseCallBack = [] {
        // Posted to the event loop, so the window finishes closing before the application quits.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    };
    return controller;
}

LibraryView* AppDelegate::libraryView() const {
    return libraryView_.data();
}

PlayerViewController* AppDelegate::playerViewController() const {
    return screen_;
}

void AppDelegate::onGlobalSettingItemDidClick() {
    if (ViewController* content = mainWindowController()->contentViewController()) {
        content->presentAsModalWindow(new GlobalSettingViewController(services_.preferences));
    }
}

// Opens the same settings panel as the menu does, with the service address row selected and the
// keyboard focus on the table.
void AppDelegate::showServiceAddressSetting() {
    ViewController* content = mainWindowController()->contentViewController();
    if (!content) {
        return;
    }
    auto* panel = new GlobalSettingViewController(services_.preferences);
    content->presentAsModalWindow(panel);
    const auto& rows = panel->dataSource();
    const auto host = std::find(rows.begin(), rows.end(), GlobalSettingViewController::CellType::host);
    if (host != rows.end()) {
        // The row number is the position of the host cell in the data source: third in the list
        // gives row 2. Without a host cell the panel opens with no row chosen here.
        panel->tableView()->selectRow(static_cast<int>(host - rows.begin()));
        panel->tableView()->setFocus();
    }
}

void AppDelegate::checkUpdate() {
    services_.network.checkUpdate(
        deliverTo(this, [this](const Response<UpdateInfo>& response) { handleUpdateResponse(response); }));
}

// Stays silent when the check brought no result, the running version is unknown, or the decision,
// which also weighs the version last stored, says no.
void AppDelegate::handleUpdateResponse(const Response<UpdateInfo>& response) {
    const std::optional<QString> running = InfoPlistUtils::appVersion();
    if (!response.result || !running) {
        return;
    }
    if (!UpdateDecision::shouldAnnounce(response, *running, services_.preferences.lastUpdateVersion.get())) {
        return;
    }
    // Copied because response is only a reference, which may be gone by the time the delivered
    // call runs.
    const UpdateInfo info = *response.result;
    deliverTo(this, [this, info] { presentVersionPanel(info); })();
}

void AppDelegate::presentVersionPanel(const UpdateInfo& info) {
    // Reads the member instead of calling mainWindowController(), so an answer that comes without
    // a window does not build one.
    ViewController* content =
        mainWindowController_ ? mainWindowController_->contentViewController() : nullptr;
    if (!content) {
        return;
    }
    auto* panel = new AppVersionViewController(info);
    const QString version = info.version;
    Preferences& preferences = services_.preferences;
    // Both buttons share this: closing by either stores the version, which handleUpdateResponse
    // later passes to the decision. The preferences are held by reference and must outlive the
    // panel.
    auto close = [version, &preferences](AppVersionViewController* shown) {
        shown->dismiss();
        preferences.lastUpdateVersion.set(version);
    };
    panel->onClickOKCallBack = close;
    panel->onClickCancelCallBack = close;
    content->presentAsModalWindow(panel);
    emit versionPanelPresented(panel);
}

void AppDelegate::raiseMainWindow() {
    if (mainWindowController_ && mainWindowController_->window()) {
        QMainWindow* window = mainWindowController_->window();
        // showNormal() only for a minimized window; on a maximized or full-screen one it would
        // undo that state.
        if (window->isMinimized()) {
            window->showNormal();
        }
        window->raise();
        window->activateWindow();
    }
}

// Before launch the paths are only collected, over several calls if need be, and
// applicationDidFinishLaunching opens them. Afterwards they are opened at once, with the window
// raised.
void AppDelegate::openPaths(const QList<QUrl>& files) {
    launchPaths_.append(files);
    if (!launched_) {
        return;
    }
    raiseMainWindow();
    openLaunchPaths();
}

// Empties launchPaths_ into one openUrls() call. Paths that fail the check are left out and the
// rest still open; each failure goes to the diagnostic output, while the screen shows the first
// one.
void AppDelegate::openLaunchPaths() {
    if (launchPaths_.isEmpty()) {
        return;
    }
    PlayerViewController* player = screen_;
    // Cut before the loop, so that at most kMaxOpenedPaths are checked on disk here. With three
    // too many, the first kMaxOpenedPaths stay and the message counts 3 as not opened.
    if (launchPaths_.size() > kMaxOpenedPaths) {
        const QString refused = tr("一次最多打开 %1 个路径，其余 %2 个未打开")
                                    .arg(kMaxOpenedPaths)
                                    .arg(launchPaths_.size() - kMaxOpenedPaths);
        writeDiagnostic(lcApp(), QStringLiteral("tovalu: ") + refused);
        if (player) {
            showError(player, Error(QStringLiteral("AppDelegate"), 1, refused));
        }
        launchPaths_.resize(kMaxOpenedPaths);
    }
    QList<QUrl> urls;
    // The first path that is not there is said on the screen too: a mistyped name on the
    // command line must not open an empty window without a word.
    std::optional<Error> firstMissing;
    // A copy of each URL, as a folder's path is changed below.
    for (QUrl url : std::as_const(launchPaths_)) {
        if (!url.isLocalFile() && FileManagers::managerFor(url)) {
            // A share's file: its login comes first, then it is read like any other.
            urls.append(url);
            continue;
        }
        // From the bytes: Qt's own file classes cannot reach a name that is not UTF-8.
        const QByteArray native = LocalPath::toNative(url);
        struct stat st {};
        // stat() stops at a NUL byte, so a path with one inside would be tested by its first part
        // alone: "/a", NUL, "b" would pass if "/a" exists.
        if (native.isEmpty() || native.contains('\0') || ::stat(native.constData(), &st) != 0) {
            // Not always missing: a folder above it may be closed to the user. Named by at most
            // the start of its path.
            const std::optional<Error> why = PathAccess::readError(url);
            writeDiagnostic(lcApp(),
                            QStringLiteral("tovalu: ") +
                                (why ? why->description()
                                     : LocalPath::shown(url) + QStringLiteral(": no such file or folder")));
            if (!firstMissing) {
                firstMissing = why ? *why
                                   : Error(QStringLiteral("AppDelegate"), ENOENT,
                                           tr("无法打开“%1”：文件或文件夹不存在").arg(LocalPath::shown(url)));
            }
            continue;
        }
        // Folders get a closing slash: "/media/show" becomes "/media/show/". The path is taken and
        // set in encoded form, so percent-encoded bytes that are not UTF-8 survive. stat() follows
        // links, so a link to a folder counts as one.
        if (S_ISDIR(st.st_mode) && !url.path().endsWith(QLatin1Char('/'))) {
            url.setPath(url.path(QUrl::FullyEncoded) + QLatin1Char('/'), QUrl::TolerantMode);
        }
        urls.append(url);
    }
    // Cleared before anything is shown or opened, so a later call does not open the same paths
    // again.
    launchPaths_.clear();
    if (firstMissing && player) {
        showError(player, *firstMissing);
    }
    // Folders are listed on a worker: the window goes on meanwhile.
    if (session_ && !urls.empty()) {
        session_->openUrls(urls);
    }
}

void AppDelegate::openNetworkLocation() {
    if (!shares_) shares_ = new NetworkShares(services_.preferences, this);
    QWidget* owner = mainWindowController()->window();
    // A QPointer, so a folder chosen after the library is gone is dropped instead of reaching a
    // dead object.
    QPointer<MediaLibrary> library = library_;
    shares_->openLocation(
        owner,
        [this](const FileList& videos) {
            if (session_) session_->openFiles(videos);
        },
        [library](const QUrl& folder) {
            // Passed on fully encoded, so that reserved characters in the folder's name, such as
            // an encoded "#" or "?", keep their meaning when the text is parsed as a URL again.
            if (library) library->addFolder(folder.toString(QUrl::FullyEncoded));
        });
}
