#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <memory>
#include <optional>

#include "danmaku/DanmakuFilter.h"
#include "danmaku/DanmakuTable.h"
#include "files/File.h"
#include "media/PlayerStatus.h"
#include "media/SubtitleProtocol.h"
#include "network/Match.h"
#include "session/EpisodeLoader.h"
#include "session/ItemSources.h"
#include "session/PlayItem.h"
#include "session/PlayerServices.h"
#include "session/PlayingDanmaku.h"
#include "session/ScreenshotTaker.h"
#include "session/ShareConnector.h"
#include "session/Transport.h"
#include "support/Error.h"

enum class KeyName;
class DanmakuDensityCurve;
class ActionTable;
class DanmakuSourceList;
class FolderOpener;
class MediaPlayer;
class NextItemPrefetcher;
class SubtitleKeepOut;
class WatchPositionKeeper;

// Playback without a screen: the libVLC engine with its play queue, the road of each item from
// its file to its danmaku (EpisodeLoader), the danmaku of the playing item (PlayingDanmaku), the
// kept volume and speed, and where the user left each episode.
// Whatever wants to play (the player screen, the menus, the desktop bus, a second start) drives
// this object; the screen binds to its state and shows it.
//
// What needs the user (choosing an episode, going back to where they left off, reading an
// error) is asked or told by signal; the screen answers through the commands below. State comes
// as properties with change signals; position and length follow libVLC's reports.
//
// Everything runs on the GUI thread.
class PlaybackSession final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(double length READ length NOTIFY lengthChanged)
    Q_PROPERTY(int volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(double rate READ rate WRITE setRate NOTIFY rateChanged)
    Q_PROPERTY(bool danmakuVisible READ isDanmakuVisible WRITE setDanmakuVisible NOTIFY danmakuVisibleChanged)

public:
    explicit PlaybackSession(PlayerServices services, QObject* parent = nullptr);
    ~PlaybackSession() override;

    const PlayerServices& services() const { return services_; }
    MediaPlayer* player() const { return player_; }
    // The renderer's clock and items; whoever draws the danmaku draws this engine.
    DanmakuEngine* danmakuEngine() const { return danmaku_->engine(); }
    PlayingDanmaku* danmaku() const { return danmaku_; }
    // Keeps the danmaku off the subtitle libVLC draws.
    SubtitleKeepOut* subtitleKeepOut() const { return keepOut_; }
    EpisodeLoader* loader() const { return loader_; }
    // The playing item's danmaku sources; what the screen shows is their union.
    DanmakuSourceList* danmakuSources() const { return sources_->list(); }
    FolderOpener* folderOpener() const { return opener_; }
    // Gets the next item ready while one plays.
    NextItemPrefetcher* prefetcher() const { return prefetcher_; }
    // How many danmaku come when across the playing item, after the filters, for the slider
    // (made again on a worker as sources, filters, offset or length change; off with the
    // danmakuDensityCurve preference).
    DanmakuDensityCurve* densityCurve() const { return densityCurve_; }
    // Saves screenshots of the playing item (screenshotTaken, failed).
    ScreenshotTaker* screenshots() const { return screenshots_; }
    // Every command of the player, with the handlers of those this session carries out.
    ActionTable* actions() const { return actions_; }

    // The state.
    // The item being loaded or played.
    FileRef item() const { return loader_->file(); }
    // Its name: the matched episode's titles, or the file name.
    QString title() const;
    PlayerStatus state() const { return state_; }
    bool isPlaying() const;
    // libVLC's time in seconds (0 when it has none), the media length in seconds, and the
    // position 0…1.
    double position() const { return transport_->position(); }
    double length() const { return transport_->length(); }
    double progress() const { return transport_->progress(); }
    // The volume kept across restarts (0…100), whatever libVLC reports before it has an audio
    // output.
    int volume() const { return transport_->volume(); }
    // The speed of the video and the danmaku, kept across items and restarts.
    double rate() const { return transport_->rate(); }
    bool isDanmakuVisible() const { return danmaku_->isShown(); }
    // The engine's play list.
    const FileList& playList() const;
    const QHash<QUrl, std::shared_ptr<PlayItem>>& playItemMap() const { return playItemMap_; }
    // The playing item's danmaku as they came, and the last second handed to the renderer.
    const DanmakuTable& danmakuDic() const { return danmaku_->table(); }
    // What the danmaku are filtered by now (none before the block list was first read).
    const DanmakuFilter* danmakuFilter() const { return danmaku_->filter(); }
    std::optional<quint64> danmakuTime() const { return danmaku_->lastSecond(); }
    // Where the danmaku come from, with how many there are (for the danmaku settings panel).
    QString danmakuSourceText() const;
    // Whether an offer to resume (resumeOffered) still concerns the loaded item.
    bool isCurrent(quint64 generation) const { return generation == loader_->generation(); }
    // For tests: the source of the density draws (uniform values below 2^24).
    void setDensityRandomSource(DanmakuScheduler::RandomSource source) {
        danmaku_->setDensityRandomSource(std::move(source));
    }

public slots:
    // Adds the files to the play list and plays the first.
    void openFiles(const FileList& files);
    // The play list becomes files, and the first plays (a series chosen in the library).
    void replacePlayList(const FileList& files);
    // Named files and folders: their videos are found on a worker and then opened as openFiles
    // does, each call's in turn.
    void openUrls(const QList<QUrl>& urls);
    // Logs in to the shares of the addresses openUrls is given (a recent file, the command
    // line, the library) before they are read; without one a share file is read as it comes.
    void setShareConnector(ShareConnector* connector) { shares_ = connector; }
    ShareConnector* shareConnector() const { return shares_; }
    // Files the user picked: one subtitle or danmaku file goes with the playing item; videos open.
    void openPicked(const FileList& files);
    // Stops what plays, matches the file, loads its danmaku and plays it.
    void playFile(const FileRef& file);
    void play() { transport_->play(); }
    void pause() { transport_->pause(); }
    // At the end, again from the beginning.
    void togglePlay() { transport_->togglePlay(); }
    // Keeps the position and stops.
    void stop();
    // To a progress 0…1; the danmaku follow.
    void seek(double progress) { transport_->seek(progress); }
    // By seconds (negative: back).
    void jump(double seconds) { transport_->jump(seconds); }
    void playNext();
    // The entry after item in the play list, when there is one.
    void playNextAfter(const FileRef& item);
    // An episode chosen for file (the item being loaded): its comments, then playback. False
    // when file is no longer the item.
    bool selectEpisode(const FileRef& file, qint64 episodeId,
                       const std::optional<Match>& choice = std::nullopt);
    // file plays without the service's danmaku; false when it is no longer the item.
    bool playWithoutDanmaku(const FileRef& file);
    // Asks for the playing item's episode to be chosen again.
    void rematch();
    // Asks the service again for the danmaku the playing item is missing.
    void retryDanmaku() { loader_->retry(); }
    void loadDanmakuFile(const FileRef& file) { loader_->loadDanmakuFile(file); }
    // A danmaku file (XML or JSON) as one more source of the playing item.
    void addDanmakuFile(const FileRef& file) { sources_->addFile(file); }
    void loadSubtitleFile(const FileRef& file) { loader_->loadSubtitleFile(file); }
    // Clamps, stores and tells libVLC.
    void setVolume(int volume) { transport_->setVolume(volume); }
    // A step from the keys, the wheel or a menu (announced by volumeStepped).
    void changeVolume(double delta) { transport_->changeVolume(delta); }
    void toggleMute() { transport_->toggleMute(); }
    // Stores; the stored rate applies to the video and the danmaku.
    void setRate(double rate) { transport_->setRate(rate); }
    // The stored play mode applies.
    void applyPlayMode();
    void setDanmakuVisible(bool visible) { danmaku_->setShown(visible); }
    void setDanmakuOffset(int seconds) { danmaku_->setOffset(seconds); }
    // The block list, the kinds shown and merging as the preferences say now.
    void applyFilterPreferences() { danmaku_->applyFilterPreferences(); }
    void saveWatchPosition();
    // Saves the picture shown now, at the video's own size, as a PNG file in the screenshot
    // folder on a worker, playback going on; with an overlay (the danmaku as the screen showed
    // them) drawn over it there. Tells screenshotTaken or failed.
    void takeScreenshot(ScreenshotTaker::OverlayCallBack overlay = {});
    // Plays file with these danmaku, as the end of its road does.
    void beginPlayback(const FileRef& file, qint64 episodeId, DanmakuTable danmaku,
                       EpisodeLoader::Origin origin = EpisodeLoader::Origin::service);
    // Back to where the user left off, if the offer still concerns the loaded item.
    void resume(double position, quint64 generation);

signals:
    // A new item is being loaded (hashed and matched).
    void itemChanged(const FileRef& item);
    void titleChanged(const QString& title);
    void stateChanged(PlayerStatus state);
    void positionChanged(double seconds);
    void lengthChanged(double seconds);
    void tracksChanged();
    void volumeChanged(int volume);
    // A volume step was taken (to volume, changed or not).
    void volumeStepped(int volume);
    void rateChanged(double rate);
    void danmakuVisibleChanged(bool visible);
    // An item was added to or removed from the play list.
    void playListChanged();
    // Playback was left: the user stopped it, or the play list came to its end.
    void playbackLeft();
    // Playback of the file at url began (libVLC told to play): with its danmaku, or (episode 0)
    // before the service answered, its danmaku to come with danmakuReplaced.
    void playbackBegan(const QUrl& url, qint64 episodeId);
    // The playing item's danmaku came from the service after its picture, or were replaced by
    // a new choice (episode 0: none); they play from the current time on.
    void danmakuReplaced(qint64 episodeId);
    // Playback was moved to the position, in seconds.
    void positionJumped(double seconds);
    // The user chooses the episode: with these matches, or (none) by asking the service.
    void matchNeeded(const FileRef& file, bool isMatched, const std::optional<QList<Match>>& matches);
    // The playing item may go back to position (a progress); pass generation to resume().
    void resumeOffered(double position, quint64 generation);
    // The service's danmaku of the item were counted (what the filter blocks included).
    void danmakuCounted(const DanmakuFilter::Count& count);
    // A local danmaku file's danmaku play with the item.
    void localDanmakuLoaded();
    void subtitleApplied();
    // Something failed that the user should read; playback goes on where it can.
    void failed(const Error& error);
    void notice(const QString& text);
    // A screenshot was saved at path.
    void screenshotTaken(const QString& path);

private:
    // Applies what the user changed in the settings, wherever they changed it.
    void preferenceChanged(KeyName key);
    void connectEngine();
    void onStatusChanged(PlayerStatus status);
    void onTimeChanged();
    void connectLoader();
    void countDanmaku();
    void announceTitle();
    // The playing item's episode became known: it names the item, and where the user left it is
    // offered back.
    void noteEpisode(qint64 episodeId);
    // Gets the next item ready once the playing item's own road has ended.
    void prefetchNext();
    // The table's rows this session carries out.
    void bindActions();
    void stepDanmakuOffset(int seconds);

    PlayerServices services_;
    QPointer<ShareConnector> shares_;
    MediaPlayer* player_;
    PlayingDanmaku* danmaku_;
    EpisodeLoader* loader_;
    FolderOpener* opener_;
    NextItemPrefetcher* prefetcher_;
    WatchPositionKeeper* watchPosition_;
    // Made once the road's handlers are connected.
    ItemSources* sources_ = nullptr;
    QHash<QUrl, std::shared_ptr<PlayItem>> playItemMap_;
    PlayerStatus state_ = PlayerStatus::stopped;
    // The loaded item's road has ended: the next item may be got ready.
    bool roadEnded_ = false;
    // playbackLeft was told for the end the engine is at.
    bool leftAtEnd_ = false;
    Transport* transport_;
    SubtitleKeepOut* keepOut_;
    DanmakuDensityCurve* densityCurve_;
    ScreenshotTaker* screenshots_;
    ActionTable* actions_;
};
