#pragma once

#include <QFont>
#include <QHash>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "danmaku/DanmakuTable.h"
#include "files/File.h"
#include "match/MatchsViewControllerDelegate.h"
#include "media/MediaPlayerDelegate.h"
#include "media/PlayerStatus.h"
#include "media/SubtitleProtocol.h"
#include "network/Comment.h"
#include "network/Match.h"
#include "player/DanmakuFeeder.h"
#include "player/DanmakuLayer.h"
#include "player/DanmakuScheduler.h"
#include "player/EpisodeLoader.h"
#include "player/NowPlaying.h"
#include "player/PlayItem.h"
#include "player/PlayerKeyHandler.h"
#include "player/PlayerServices.h"
#include "player/WatchPositionKeeper.h"
#include "player/playlist/PlayerListViewControllerDelegate.h"
#include "player/settings/DanmakuSettingViewControllerDelegate.h"
#include "player/settings/MediaSettingViewControllerDelegate.h"
#include "player/ui/PlayerUIViewDataSource.h"
#include "player/ui/PlayerUIViewDelegate.h"
#include "support/Result.h"
#include "ui/Button.h"
#include "ui/ViewController.h"
#include "ui/WindowController.h"

class BaseView;

class PlayerUIView;
class DanmakuEngine;

class DragView;
class FolderOpener;
class HudProgressView;
class MediaPlayer;
class QAction;
class QMenu;
class LoadingProgressHud;
class MatchWindowPresenter;

// The player screen, the content of the main window: it turns opened files into play items,
// plays them, and carries out the keyboard, the overlay's buttons and the panels' changes. The
// road of one item (hash, match, comments, local danmaku, subtitles) is the EpisodeLoader's;
// handing danmaku to the renderer second by second is the DanmakuFeeder's. This class keeps
// the views, the HUDs and the panels, and answers the loader's signals.
//
// Everything runs on the GUI thread.
class PlayerViewController : public ViewController,
                             public MediaPlayerDelegate,
                             public PlayerUIViewDelegate,
                             public PlayerUIViewDataSource,
                             public MatchsViewControllerDelegate,
                             public DanmakuSettingViewControllerDelegate,
                             public MediaSettingViewControllerDelegate,
                             public PlayerListViewControllerDelegate {
    Q_OBJECT

public:
    static constexpr int kShortJumpValue = PlayerKeyHandler::kShortJumpValue;
    static constexpr double kVolumeAddingValue = PlayerKeyHandler::kVolumeAddingValue;

    explicit PlayerViewController(QWidget* parent = nullptr);
    PlayerViewController(PlayerServices services, QWidget* parent);
    ~PlayerViewController() override;

    // The application's Open item now opens the dialog over this screen.
    void takeOverOpenItem(QAction* open);

    // Parts made on first use.
    DragView* dragView();
    PlayerUIView* uiView();
    BaseView* containerView();
    DanmakuEngine* danmakuEngine();
    // The renderer's view, once the view has loaded.
    DanmakuView* danmakuView() const;
    BaseView* danmakuCanvas();
    // The extent of the scrolling danmaku within the canvas (what a change of it flashes).
    BaseView* danmakuArea() const;
    MediaPlayer* player() override;
    QFont danmakuFont();

    // The engine's play list (what the play list panel shows).
    const FileList& playList();
    FileRef currentPlayItem();

    const QHash<QUrl, std::shared_ptr<PlayItem>>& playItemMap() const { return playItemMap_; }
    const DanmakuTable& danmakuDic() const { return feeder_->table(); }
    // The last second whose danmaku were handed to the renderer.
    std::optional<quint64> danmakuTime() const { return feeder_->danmakuTime(); }
    EpisodeLoader* loader() const { return loader_; }
    const PlayerServices& services() const { return services_; }
    WindowController* matchWindowController() const;

    // Opening and playing files.
    void openFiles(const FileList& files);
    // Named files and folders (a drop, a command line): their videos are found on a worker and
    // then opened as openFiles does, each call's in turn.
    void openUrls(const QList<QUrl>& urls);
    FolderOpener* folderOpener() const { return opener_; }
    void pickFile();
    void handlePickedFiles(const Result<FileList>& result);
    void playFile(const FileRef& file) override;
    // Opens the match panel for file: with the given matches, or (none given) the panel asks
    // the service itself.
    void showMatchWindow(bool isMatched, const std::optional<QList<Match>>& matches, const FileRef& file);
    // An episode chosen for file (the match panel's file): loads its comments, then plays.
    void selectEpisode(const FileRef& file, qint64 episodeId,
                       const std::optional<Match>& choice = std::nullopt);
    // file plays without the service's danmaku.
    void playNow(const FileRef& file);
    // Asks the service again for the danmaku the playing item is missing.
    void retryDanmaku() { loader_->retry(); }
    void beginPlayback(const FileRef& file, qint64 episodeId, DanmakuTable danmaku);
    void applySubtitle(const SubtitleRef& subtitle);
    void saveWatchPosition();
    void showResumePrompt(double position);

    // Danmaku scheduling and the renderer's clock.
    void seek(double progress);
    // For tests: the source of the density draws (uniform values below 2^24).
    void setDensityRandomSource(DanmakuScheduler::RandomSource source);

    // Commands.
    void togglePlay();
    // Jumps by seconds (negative: back).
    void jump(double seconds);
    // A volume step from the keys or the wheel, shown in a HUD.
    void changeVolume(double delta);
    // The volume kept across restarts (0…100), whatever libVLC reports before it has an
    // audio output; setting it clamps, stores and tells libVLC.
    int volume() const { return volume_; }
    void setVolume(int volume);
    void playNext();
    // The entry after item in the play list, when there is one.
    void playNextAfter(const FileRef& item);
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

    // MediaPlayerDelegate.
    void statusChanged(PlayerStatus status) override;
    void timeChanged() override;
    void playItem(const FileRef& item) override { playFile(item); }
    void playListChanged() override { updateOpenButton(); }

    // What the overlay shows: libVLC's time in seconds (0 when it has none), the media length
    // in seconds and the position 0…1.
    double currentTime();
    double totalTime();
    double progress();

    // PlayerUIViewDelegate and PlayerUIViewDataSource.
    void playerUIViewDidTouchPlayButton(PlayerUIView*) override { togglePlay(); }
    void playerUIViewDidTouchNextButton(PlayerUIView*) override { playNext(); }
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
    void playerUIViewDidChangeProgress(PlayerUIView*, double progress) override { seek(progress); }
    void playerUIViewDidDoubleClick(PlayerUIView*) override { toggleFullScreen(); }
    double playerUIViewCurrentTime(PlayerUIView*) override { return currentTime(); }
    double playerUIViewTotalTime(PlayerUIView*) override { return totalTime(); }
    double playerUIViewProgress(PlayerUIView*) override { return progress(); }

    // MatchsViewControllerDelegate.
    void didSelectEpisode(MatchsViewController* panel, qint64 episodeId) override;
    void didSelectPlayNow(MatchsViewController* panel) override;

    // What the danmaku settings panel asks for (the preference is already stored).
    void danmakuSettingDidChangeFontSize(int size) override;
    void danmakuSettingDidChangeSpeed(double speed) override { danmaku_->setSpeed(speed); }
    void danmakuSettingDidChangeAlpha(double alpha) override;
    void danmakuSettingDidChangeProportion() override { danmaku_->showAreaChange(); }
    void danmakuSettingDidChangeDensity() override;
    void danmakuSettingDidChangeShowDanmaku(bool show) override;
    void danmakuSettingDidChangeOffsetTime(int offset) override;
    void danmakuSettingDidSelectSearchDanmaku() override { searchDanmakuForCurrentFile(); }
    void danmakuSettingDidSelectLoadDanmaku() override { pickFile(); }
    QString danmakuSettingSourceText() override;
    void danmakuSettingDidChangeFilter() override { feeder_->applyFilterPreferences(); }

    // What the media settings panel asks for (the preference is already stored).
    void mediaSettingDidChangeSubtitleSafeArea(bool on) override;
    void mediaSettingDidChangePlayerSpeed(double rate) override;
    void mediaSettingDidChangePlayerMode() override;
    void mediaSettingDidSelectLoadSubtitle() override { pickFile(); }

signals:
    // Playback of the file at url began (its danmaku installed, libVLC told to play).
    void playbackBegan(const QUrl& url, qint64 episodeId);
    // What names the playing item changed: its episode's titles, or its file name.
    void titleChanged(const QString& name);
    // The playing item's danmaku were replaced by a new choice (episode 0: none).
    void danmakuReplaced(qint64 episodeId);
    // A resume prompt was shown for the position.
    void resumePromptShown(double position);
    // The match window opened.
    void matchWindowShown();
    // The kept volume changed (0…100).
    void volumeChanged(int volume);
    // Playback was moved to the position, in seconds.
    void positionJumped(double seconds);
    // The user asked to set the service address (the application opens its preferences there).
    void serviceSettingRequested();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear() override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    PlayerKeyHandler::Commands keyCommands();
    WatchPositionKeeper::Hooks watchPositionHooks();
    void layoutViews();
    void closeMatchWindow();
    void updateOpenButton();
    void connectLoader();
    void showLoadedCount();
    void updateTitle();
    // The bar's note of missing danmaku follows the loader.
    void updateMissingDanmaku();

    QPointer<DragView> dragView_;
    QPointer<PlayerUIView> uiView_;
    QPointer<BaseView> containerView_;
    QPointer<QWidget> videoView_;
    MediaPlayer* player_ = nullptr;
    PlayerServices services_;
    DanmakuLayer* danmaku_ = nullptr;
    EpisodeLoader* loader_ = nullptr;
    std::unique_ptr<DanmakuFeeder> feeder_;
    QHash<QUrl, std::shared_ptr<PlayItem>> playItemMap_;
    MatchWindowPresenter* matchWindow_ = nullptr;
    LoadingProgressHud* loadingHud_ = nullptr;
    FolderOpener* opener_ = nullptr;
    NowPlaying nowPlaying_;
    PlayerKeyHandler* keys_;
    WatchPositionKeeper* watchPosition_;
    int volume_;
};
