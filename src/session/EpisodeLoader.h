#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <optional>
#include <utility>

#include "danmaku/Comment.h"
#include "danmaku/DanmakuTable.h"
#include "files/File.h"
#include "media/SubtitleProtocol.h"
#include "network/Match.h"
#include "session/PlayerServices.h"
#include "session/PrefetchedEpisode.h"
#include "storage/MatchChoice.h"
#include "support/Error.h"
#include "support/Result.h"

// Takes one item from its file to what plays with it: the file's hash and match with the
// service, the episode's comments, the local danmaku file beside it, and its subtitle file.
// It owns no widget; each step reports by signal and the screen decides what to show.
//
// Every item gets a generation number. load() starts a new one and every answer still on
// its way for an earlier one is dropped when it arrives, so an item the user has left never
// takes over. The episode chosen in a match panel and "play now" continue the current item.
//
// The picture comes first: unless the danmakuWaitBeforePlay preference asks to wait, the item
// is ready to play (danmakuReady with no episode) as soon as the local danmaku file beside it,
// if any, was looked for and read, and the service's road runs beside the playing video; what
// it brings later comes as danmakuReplaced. With the preference on, danmakuReady waits for the
// end of the road (the service's danmaku, a failure, or the user's choice), as it always did.
//
// Signals are emitted on the GUI thread, never from inside the call that started the step;
// missingDanmakuChanged, a change of state, is emitted as the state changes.
class EpisodeLoader final : public QObject {
    Q_OBJECT

public:
    // Where the danmaku that play with an item came from.
    enum class Origin { none, service, localFile };

    explicit EpisodeLoader(PlayerServices services, QObject* parent = nullptr);

    quint64 generation() const { return generation_; }
    // The item being loaded or played.
    FileRef file() const { return file_; }
    // The episode the item's danmaku are of, once known (a certain match or a choice).
    const std::optional<Match>& match() const { return match_; }
    // The name of the local danmaku file in use, when the danmaku came from one.
    const QString& localDanmakuName() const { return localDanmakuName_; }
    // Why the item plays without danmaku: the service failed and no local file took its place.
    // Absent before the item plays, while danmaku play, and when the user chose none.
    const std::optional<Error>& missingDanmaku() const { return missingDanmaku_; }
    // A retry for the missing danmaku is on its way.
    bool isRetrying() const { return retrying_; }

    // Starts a new item: hash, match, comments (for one certain match), local danmaku. The
    // episode chosen in a match panel later (re-matching) replaces the item's danmaku. An
    // episode got ready ahead (NextItemPrefetcher) stands in for the match and the download.
    void load(const FileRef& file, std::optional<PrefetchedEpisode> ahead = std::nullopt);
    // The episode chosen for the current item: its comments, then the local danmaku. The
    // choice's titles, when the panel knows them, name the episode. The choice is remembered
    // for the file (by its hash) and used the next time it opens, before the service is asked.
    void selectEpisode(qint64 episodeId, const std::optional<Match>& choice = std::nullopt);
    // The user chose no danmaku from the service for the current item (local ones still
    // count); remembered for the file like an episode chosen.
    void chooseNoDanmaku();
    // Drops whatever is on its way for the current item.
    void cancel();
    // Asks the service again for the item whose danmaku are missing: its chosen episode's
    // comments when those failed, its match otherwise. The video goes on; what arrives takes
    // the place of the absent danmaku. Nothing while a retry is on its way.
    void retry();

    // Finds the current item's subtitle files and loads the first by the subtitle order.
    void loadSubtitles();
    // A danmaku or subtitle file the user picked, for the current item.
    void loadDanmakuFile(const FileRef& file);
    void loadSubtitleFile(const FileRef& file);

signals:
    // Reading and matching the file: 0…1.
    void progressChanged(double fraction);
    // The service answered the match without comments (a panel follows, or an error).
    void matchAnswered();
    // The comment download for a chosen episode ended, well or not.
    void commentsAnswered(bool ok);
    // The service had no single certain answer: the user chooses. matches absent: the panel
    // asks the service itself.
    void matchNeeded(const FileRef& file, bool isMatched, const std::optional<QList<Match>>& matches);
    // Playback may begin: with the item's danmaku, or, while the service is still on its way,
    // with the local file's or none (episode 0, Origin::none) until danmakuReplaced.
    void danmakuReady(const FileRef& file, qint64 episodeId, const DanmakuTable& table, Origin origin);
    // What the service's road brought for the item that already plays (its danmaku, or none
    // after a failure), or an episode chosen again (or none): its danmaku from now on.
    void danmakuReplaced(qint64 episodeId, const DanmakuTable& table, Origin origin);
    // The road ended with an episode while the local file's danmaku, read before the first
    // picture, already play: they stay, and the episode names the item.
    void episodeKnown(qint64 episodeId);
    // The episode's comments came (from the service or its cache), whether or not a local
    // file stands in for them on screen: the episode is one of the item's danmaku sources.
    void episodeComments(qint64 episodeId, const QList<Comment>& comments);
    // A danmaku file the user picked mid-play was read.
    void danmakuFileLoaded(const DanmakuTable& table);
    void subtitleReady(const SubtitleRef& subtitle);
    // A step failed; what the user should read. A failed match or comment download still
    // plays the item, without the service's danmaku.
    void failed(const Error& error);
    // Something the user should know that is not a failure.
    void notice(const QString& text);
    // The item's road is over for now: its danmaku (or none) are in, or the user is asked.
    void roadEnded();
    // missingDanmaku() or isRetrying() changed.
    void missingDanmakuChanged();

private:
    // Ready to play before the service answers: once the local danmaku file, if any, is read.
    void startBeforeService();
    void requestMatch();
    void prepareDanmaku(qint64 episodeId, const QList<Comment>& comments);
    void playWithoutService();
    void fetchEpisode(qint64 episodeId, const std::optional<Match>& choice);
    // A choice the user made for this file before, used instead of asking the service.
    bool useRememberedChoice();
    void remember(const MatchChoice& choice);
    void playAfterServiceFailure(const Error& error);
    void useLocalDanmaku(const Result<DanmakuTable>& table, const QString& name, qint64 episodeId,
                         const QList<Comment>& comments);
    void finish(qint64 episodeId, const DanmakuTable& table, Origin origin);
    void setMissingDanmaku(const std::optional<Error>& reason);
    void endRetry();
    // A completion that runs on the GUI thread, and only while this item is current.
    template <class F>
    auto current(F&& function);
    // Work for a worker thread (it must not touch this object), then done on the GUI thread
    // while this item is current.
    template <class Work, class Done>
    void inBackground(Work work, Done done);

    PlayerServices services_;
    quint64 generation_ = 0;
    FileRef file_;
    std::optional<Match> match_;
    QString localDanmakuName_;
    // The item's danmaku were handed over once: later choices replace them.
    bool playing_ = false;
    // A local file's danmaku play (read before the first picture, or picked by the user): the
    // end of the service's road keeps them and does not read the folder again.
    std::optional<DanmakuTable> earlyLocal_;
    // Why the service's danmaku could not be had, told once the item plays.
    std::optional<Error> serviceFailure_;
    // The chosen episode whose comments could not be had; absent when the match failed.
    std::optional<std::pair<qint64, std::optional<Match>>> failedEpisode_;
    std::optional<Error> missingDanmaku_;
    bool retrying_ = false;
};
