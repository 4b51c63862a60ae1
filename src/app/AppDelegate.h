#pragma once

#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "app/MainMenu.h"
#include "network/Response.h"
#include "network/UpdateInfo.h"
#include "session/PlayerServices.h"
#include "storage/RecentFiles.h"

class AppVersionViewController;
class DesktopBridge;
class LibraryView;
class MediaLibrary;
class NetworkShares;
class PlaybackSession;
class PlayerViewController;
class QAction;
class WindowController;

// The application's delegate: runs the start-up (menus, main window, update check), reacts to
// the application losing focus and quitting, and owns the main window controller.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    // The File menu's Open item, which the player controller takes over.
    static constexpr int kOpenItemTag = static_cast<int>(MainMenu::Item::open);
    // Paths taken from one command line or hand-over (those waiting for the window to come up
    // together); the rest are refused with one message. A message naming a folder a hundred
    // times must not hold the window.
    static constexpr qsizetype kMaxOpenedPaths = 10000;

    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    // The delegate of this process (the last one made and still alive), or none.
    static AppDelegate* current();

    // Files and folders named on the command line (local file URLs, see LocalPath), opened like a
    // drop once the window is up.
    void setLaunchPaths(const QList<QUrl>& files) { launchPaths_ = files; }
    // The main window opens in full screen.
    void setLaunchFullScreen(bool fullScreen) { launchFullScreen_ = fullScreen; }

    QMenuBar* mainMenu() const { return menu_ ? menu_->bar() : nullptr; }
    QMenu* fileMenu() const { return menu_ ? menu_->fileMenu() : nullptr; }
    MainMenu* menu() const { return menu_; }
    // The main window's controller, made on first use.
    WindowController* mainWindowController();
    PlayerViewController* playerViewController() const;
    // What plays, made with the main window; the screen, the menus and the bus drive it.
    PlaybackSession* session() const { return session_; }
    // The media library and its screen over the player, made with the main window.
    MediaLibrary* library() const { return library_; }
    LibraryView* libraryView() const;
    // The player on the session bus, once launched.
    DesktopBridge* desktopBridge() const { return desktop_; }

    bool applicationSupportsSecureRestorableState() const { return true; }

    // The item of menu whose tag (its data) is tag, or none.
    static QAction* menuItemWithTag(QMenu* menu, int tag);

public slots:
    void applicationDidFinishLaunching();
    void applicationDidResignActive();
    void applicationWillTerminate();
    void onGlobalSettingItemDidClick();
    // The preferences with the service address row selected, for a player with no address to ask.
    void showServiceAddressSetting();
    // Asks the service for a newer build and announces it.
    void checkUpdate();
    // Files and folders handed over by a second start: the window comes to the front and opens
    // them like a drop (once it is up, when they come earlier).
    void openPaths(const QList<QUrl>& files);
    void raiseMainWindow();
    // What the update check does with the service's answer.
    void handleUpdateResponse(const Response<UpdateInfo>& response);

signals:
    // A version panel was presented (tests and the log watch this).
    void versionPanelPresented(AppVersionViewController* panel);

private:
    // 打开网络位置: the share dialog, whose videos the session plays.
    void openNetworkLocation();
    NetworkShares* shares_ = nullptr;
    void buildMainMenu();
    void presentVersionPanel(const UpdateInfo& info);
    void openLaunchPaths();
    void startDesktopBridge();

    // The managers every screen below works with, made once here and handed down.
    PlayerServices services_ = PlayerServices::shared();
    bool launched_ = false;
    bool launchFullScreen_ = false;
    QList<QUrl> launchPaths_;
    RecentFiles recentFiles_;
    QPointer<MainMenu> menu_;
    WindowController* mainWindowController_ = nullptr;
    PlaybackSession* session_ = nullptr;
    QPointer<PlayerViewController> screen_;
    MediaLibrary* library_ = nullptr;
    QPointer<LibraryView> libraryView_;
    DesktopBridge* desktop_ = nullptr;
};
