#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>

class PlaybackSession;
class PlayerViewController;
class Preferences;
class QAction;
class QMenu;
class QMenuBar;
class RecentFiles;

// The main window's menu bar as a Linux desktop lays it out: 文件, 播放, 弹幕, 视图, 帮助.
// Each item is a row of the session's ActionTable: its text, its bindings (shown beside it,
// and followed when the user changes them) and what it runs come from there. Keys with Ctrl,
// Alt or Meta and the function keys are the items' own shortcuts, so they work wherever the
// focus is in the window; plain keys (Space, the arrows, letters) are only shown, and the
// player screen answers to them, so that typing in a list or a field elsewhere is not taken.
// The bar is built before the session and the screen exist; attach() hands them over and
// gives the table the handlers that are the application's (preferences, quit, the library).
//
// - Items that need something to play (play/pause, next, jumps, the play list, matching and
//   loading danmaku) are enabled only while the play list holds an item.
// - 最近打开 lists the files that played last, newest first, read afresh each time it opens.
class MainMenu : public QObject {
    Q_OBJECT

public:
    // The items' tags (their data), by which code and tests find them.
    enum class Item : int {
        open = 100,
        recent,
        clearRecent,
        preferences,
        quit,
        playPause,
        next,
        forward,
        backward,
        volumeUp,
        volumeDown,
        playList,
        mediaSettings,
        danmakuSettings,
        showDanmaku,
        rematch,
        loadDanmaku,
        danmakuSources,
        blockList,
        fullScreen,
        shortcuts,
        about,
        library,
        openNetworkLocation,
        screenshot,
        screenshotWithDanmaku,
        fineForward,
        fineBackward,
        mute,
        speedUp,
        speedDown,
        speedReset,
        offsetBack,
        offsetForward,
        keyList,
    };

    MainMenu(Preferences& preferences, RecentFiles& recentFiles, QObject* parent = nullptr);
    ~MainMenu() override;

    // Owned by the window it is set on (until then by this object).
    QMenuBar* bar() const { return bar_; }
    QMenu* fileMenu() const { return fileMenu_; }
    QMenu* recentMenu() const { return recentMenu_; }
    // The item with the tag, anywhere in the bar; none when there is none.
    QAction* item(Item tag) const;

    // Opens the global settings (the application's own business).
    std::function<void()> showPreferences;
    // Shows or hides the media library over the player.
    std::function<void()> toggleLibrary;
    // Opens the 打开网络位置 dialog.
    std::function<void()> openNetworkLocation;

    // What the items act on: the session plays (what plays from now on is remembered as
    // recent), the screen takes the open item over and shows the panels.
    void attach(PlaybackSession* session, PlayerViewController* screen);

    // Brings the enabled states and checks up to date with the screen.
    void updateItems();
    // Builds 最近打开 again from the stored list.
    void updateRecentMenu();

    // The dialog of the 帮助 menu, over the main window (shown, not waited for).
    void showAbout();

signals:
    // A dialog of the 帮助 menu was shown (tests find it from here).
    void dialogShown(QWidget* dialog);

private:
    QAction* add(QMenu* menu, const QString& text, Item tag, std::function<void()> run);
    // The table's row id as an item.
    QAction* add(QMenu* menu, Item tag, const char* id);
    // Texts and shortcuts from the table's bindings.
    void applyBindings();
    void buildFileMenu();
    void buildPlaybackMenu();
    void buildDanmakuMenu();
    void buildViewMenu();
    void buildHelpMenu();
    void showBlockList();
    void openRecent(const QString& path);
    QWidget* mainWindow() const;

    Preferences& preferences_;
    RecentFiles& recentFiles_;
    QPointer<QMenuBar> bar_;
    QMenu* fileMenu_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QPointer<PlaybackSession> session_;
    QPointer<PlayerViewController> player_;
    // The items that are rows of the table, by row id.
    QHash<QAction*, QString> rows_;
};
