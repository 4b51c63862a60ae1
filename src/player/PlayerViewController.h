#pragma once

#include <QFont>
#include <QPointer>
#include <optional>

#include "files/File.h"
#include "match/MatchsViewControllerDelegate.h"
#include "network/Match.h"
#include "player/PlayerKeyHandler.h"
#include "player/playlist/PlayerListViewControllerDelegate.h"
#include "player/settings/DanmakuSettingViewControllerDelegate.h"
#include "player/settings/MediaSettingViewControllerDelegate.h"
#include "player/ui/PlayerUIViewDataSource.h"
#include "player/ui/PlayerUIViewDelegate.h"
#include "session/PlaybackSession.h"
#include "session/PlayerServices.h"
#include "support/Result.h"
#include "ui/Button.h"
#include "ui/ViewController.h"
#include "ui/WindowController.h"

class ActionTable;
class BaseView;
class BusyIndicator;
class KeyListOverlay;
class DanmakuEngine;
class DanmakuLayer;
class DanmakuView;
class DragView;
class LoadingProgressHud;
class MatchWindowPresenter;
class DanmakuSourcesPresenter;
class MissingDanmakuPresenter;
class PlayerUIView;
class QAction;

// The player screen, the content of the main window: it shows a PlaybackSession (the picture,
// the danmaku over it, the bars) and hands the keyboard, the overlay's buttons and the panels'
// changes to it as commands. What the session asks of the user (an episode to choose, going
// back to where they left off) and what it announces (errors, counts) is shown here.
//
// Everything runs on the GUI thread.
class PlayerViewController : public ViewController,
                             public PlayerUIViewDelegate,
                             public PlayerUIViewDataSource,
                             public MatchsViewControllerDelegate,
                             public DanmakuSettingViewControllerDelegate,
                             public MediaSettingViewControllerDelegate,
                             public PlayerListViewControllerDelegate {
    Q_OBJECT

public:
    // A screen with a session of its own, over the services given.
    explicit PlayerViewController(PlayerServices services, QWidget* parent = nullptr);
    // A screen that shows session (which outlives it).
    explicit PlayerViewController(PlaybackSession* session, QWidget* parent = nullptr);
    ~PlayerViewController() override;

    PlaybackSession* session() const { return session_; }

    // Parts made on first use.
    DragView* dragView();
    PlayerUIView* uiView();
    BaseView* containerView();
    DanmakuEngine* danmakuEngine() const { return session_->danmakuEngine(); }
    // The renderer's view, once the view has loaded.
    DanmakuView* danmakuView() const;
    BaseView* danmakuCanvas();
    // The extent of the scrolling danmaku within the canvas (what a change of it flashes).
    BaseView* danmakuArea() const;
    MediaPlayer* player() override { return session_->player(); }
    QFont danmakuFont();
    WindowController* matchWindowController() const;

    // The file dialog over the screen; what is picked goes to the session.
    void pickFile();
    void handlePickedFiles(const Result<FileList>& result);
    void playFile(const FileRef& file) override { session_->playFile(file); }
    // Opens the match panel for file: with the given matches, or (none given) the panel asks
    // the service itself.
    void showMatchWindow(bool isMatched, const std::optional<QList<Match>>& matches, const FileRef& file);
    // An episode chosen for file in the match panel: its comments load, then it plays.
    void selectEpisode(const FileRef& file, qint64 episodeId,
                       const std::optional<Match>& choice = std::nullopt);
    // file plays without the service's danmaku.
    void playNow(const FileRef& file);
    // The prompt that takes the item back to where the user left it.
    void showResumePrompt(double position, quint64 generation);

    void dismissPresentedPanels() override;
    void searchDanmakuForCurrentFile() override;
    void toggleFullScreen();
    // Presents a settings or play list panel inside the screen, above the bottom bar at button,
    // no larger than the room there (it scrolls when taller).
    void presentPanel(ViewController* panel, QWidget* button);
    // The room a panel may take: the screen above the bottom bar, less margins.
    QRect panelArea();
    // The smallest screen: the bar's controls, with the time at its widest, and a panel of a
    // few rows fit.
    static constexpr QSize kMinimumSize{640, 360};
    QSize minimumSizeHint() const override;
    void presentMediaSettingPanel(QWidget* button);
    void presentDanmakuSettingPanel(QWidget* button);
    void presentPlayerListPanel(QWidget* button);
    // The "弹幕来源" panel, at the danmaku settings button.
    void presentDanmakuSourcesPanel();
    DanmakuSourcesPresenter* danmakuSourcesPresenter() const { return sources_; }
    // The "快捷键" panel, in the middle of the screen.
    void presentShortcutsPanel();

    // The table the keys, the mouse and the menus run through; the screen gives it the
    // handlers of what it shows.
    ActionTable* actions() const { return session_->actions(); }
    PlayerKeyHandler* keyHandler() const { return keys_; }
    // The list of the keys over the picture (made on first use).
    KeyListOverlay* keyListOverlay();
    void toggleKeyList();

    // PlayerUIViewDelegate and PlayerUIViewDataSource.
    void playerUIViewDidTouchPlayButton(PlayerUIView*) override { runAction(QStringLiteral("playPause")); }
    void playerUIViewDidTouchNextButton(PlayerUIView*) override { session_->playNext(); }
    void playerUIViewDidTouchMediaButton(PlayerUIView*, Button* button) override {
        presentMediaSettingPanel(button);
    }
    void playerUIViewDidTouchDanmakuButton(PlayerUIView*, Button* button) override {
        presentDanmakuSettingPanel(button);
    }
    void playerUIViewDidTouchPlayerList(PlayerUIView*, Button* button) override {
        presentPlayerListPanel(button);
    }
    void playerUIViewDidTouchOpenButton(PlayerUIView*) override { pickFile(); }
    void playerUIViewDidChangeProgress(PlayerUIView*, double progress) override { session_->seek(progress); }
    void playerUIViewDidDoubleClick(PlayerUIView*) override { runAction(QStringLiteral("toggleFullScreen")); }
    double playerUIViewCurrentTime(PlayerUIView*) override { return session_->position(); }
    double playerUIViewTotalTime(PlayerUIView*) override { return session_->length(); }
    double playerUIViewProgress(PlayerUIView*) override { return session_->progress(); }

    // MatchsViewControllerDelegate.
    void didSelectEpisode(MatchsViewController* panel, qint64 episodeId) override;
    void didSelectPlayNow(MatchsViewController* panel) override;

    // What the settings panels ask for beyond storing a value (the session and the danmaku
    // layer hear of stored values from the preferences).
    void danmakuSettingDidSelectSearchDanmaku() override { searchDanmakuForCurrentFile(); }
    void danmakuSettingDidSelectLoadDanmaku() override { pickFile(); }
    QString danmakuSettingSourceText() override { return session_->danmakuSourceText(); }
    void danmakuSettingDidSelectSources() override { presentDanmakuSourcesPanel(); }
    void mediaSettingDidSelectLoadSubtitle() override { pickFile(); }

public slots:
    // Saves the picture shown now, at the video's own size, in the screenshot folder without
    // pausing; a HUD says where it went.
    void takeScreenshot();
    // The same with the danmaku as the screen shows them, scaled to the video's size.
    void takeScreenshotWithDanmaku();

signals:
    // A resume prompt was shown for the position.
    void resumePromptShown(double position);
    // The match window opened.
    void matchWindowShown();
    // The user asked to set the service address (the application opens its preferences there).
    void serviceSettingRequested();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear() override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The handlers of the table's rows that the screen shows.
    void bindActions();
    void bindControlBar();
    void runAction(const QString& id);
    // Runs a panel button's action with the bars shown, so that the panel has its anchor.
    void pressBarButton(const std::function<void()>& press);
    void bindSession();
    void bindAnnouncements();
    void layoutViews();
    void updateOpenButton();
    void updateTitle();

    PlaybackSession* session_;
    QPointer<DragView> dragView_;
    QPointer<PlayerUIView> uiView_;
    QPointer<BaseView> containerView_;
    QPointer<QWidget> videoView_;
    DanmakuLayer* danmaku_ = nullptr;
    MatchWindowPresenter* matchWindow_ = nullptr;
    LoadingProgressHud* loadingHud_ = nullptr;
    BusyIndicator* folderBusy_ = nullptr;
    PlayerKeyHandler* keys_;
    QPointer<KeyListOverlay> keyList_;
    MissingDanmakuPresenter* missingDanmaku_;
    DanmakuSourcesPresenter* sources_;
};
