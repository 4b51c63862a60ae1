#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "danmaku/Comment.h"
#include "danmaku/DanmakuAligner.h"
#include "danmaku/DanmakuFilter.h"
#include "danmaku/DanmakuSource.h"
#include "danmaku/DanmakuTable.h"
#include "files/File.h"
#include "session/PlayerServices.h"
#include "support/Error.h"

// The danmaku sources of the playing item and what the screen shows of them. The item's road
// brings the matched episode and the file beside the video; the user adds files, addresses
// and other episodes, switches them, shifts them and removes them. After every change the
// union (DanmakuSourceUnion) is made again on a worker and handed out as a table of renderer
// items (tableReady), which the session gives the feeder: the video never restarts for it.
//
// Reading a file or fetching an address runs on a worker or in the network client; what
// arrives for an item the user has left is dropped. A source that cannot be had still gets
// its row, with its error, and takes nothing from the others.
//
// What the user set (switches, offsets, the sources they added) is given out as a JSON list
// (remembered()) for the library store, and taken back when the item opens again (restore()):
// the sources the user added are read again, and the item's own sources take their settings
// as they arrive.
class DanmakuSourceList final : public QObject {
    Q_OBJECT

public:
    explicit DanmakuSourceList(PlayerServices services, QObject* parent = nullptr);

    const std::vector<DanmakuSource>& sources() const { return sources_; }
    int count() const { return static_cast<int>(sources_.size()); }
    // By source, after the last union: how many show, and what the filter blocks of them.
    const std::vector<qsizetype>& shownCounts() const { return shown_; }
    const std::vector<DanmakuFilter::Count>& filterCounts() const { return filterCounts_; }
    // Loads on their way.
    int pending() const { return pending_; }
    // The last alignment asked for, by source (absent for the reference and those not aligned).
    const std::vector<std::optional<DanmakuAligner::Alignment>>& alignments() const { return alignments_; }

    // A new item: no source, nothing on its way.
    void reset(const FileRef& item);
    // What the item's road brought: the matched episode's comments, and the file beside the
    // video. Each replaces its kind's earlier one.
    void setMatchedEpisode(qint64 episodeId, const QString& name, const std::vector<Comment>& comments);
    void setBesideVideo(const QString& location, const QString& name, const std::vector<Comment>& comments);

    // A danmaku file (XML or JSON), copied into the cache and read on a worker.
    void addFile(const FileRef& file);
    // A danmaku file at an http(s) address, with the service client's deadlines.
    void addAddress(const QUrl& url);
    // Another episode of the service, by its id (cached as every episode's comments are).
    void addEpisode(qint64 episodeId, const QString& name);

    void setEnabled(int index, bool enabled);
    void setOffset(int index, double seconds);
    void setSegments(int index, std::vector<DanmakuSource::Segment> segments);
    void remove(int index);

    // Aligns every enabled source against the first (the reference), on a worker; the
    // findings come with alignmentFound and change nothing until applied.
    void align();
    void applyAlignment(int index);
    // Where the filter in use is read at every union, for the counts of what it blocks.
    void setFilterSource(std::function<std::shared_ptr<const DanmakuFilter>()> source) {
        filterSource_ = std::move(source);
    }

    QJsonArray remembered() const;
    void restore(const QJsonArray& remembered);
    // The offsets of the episode before (a remembered list), offered to the user: nothing
    // changes until acceptOffered().
    void offer(const QJsonArray& previous, const QString& question);
    const QString& offeredQuestion() const { return offeredQuestion_; }
    // Each source takes the offsets of the first offered one of its kind not yet taken, and
    // the sources that arrive later too.
    void acceptOffered();
    void declineOffered();
    // The matched episode leaves (the user chose no danmaku from the service).
    void dropMatchedEpisode();
    // A union is being made: the one to come replaces table().
    bool isBuilding() const { return building_; }
    // The union last made for this item, if any; shared with the feeder, never copied.
    const std::shared_ptr<const DanmakuTable>& table() const { return table_; }

    // "第 2 个来源：…"
    static QString sourceErrorText(int index, const QString& description);

signals:
    void sourcesChanged();
    // The union of the enabled sources, as renderer items by second; byUser when a change of
    // the user's made it (the counts are worth telling then).
    void tableReady(const DanmakuTable& table, bool byUser);
    void offered(const QString& question);
    // A source could not be had (its row keeps the error).
    void sourceFailed(const Error& error);
    // A source the user added was read (not those of the item's road).
    void sourceAdded(const DanmakuSource& source);
    void alignmentFound();
    // The user applied what the alignment found for a source.
    void alignmentApplied(int index, const QString& description);
    // The user changed what is to be remembered.
    void settingsChanged();

private:
    void add(DanmakuSource source);
    // Settings remembered for a source that arrives now.
    static void applyTiming(DanmakuSource& source, const QJsonObject& entry);
    void applyRemembered(DanmakuSource& source);
    void changed(bool remember = true);
    void rebuild(bool byUser);
    // The offered offsets a source takes, by kind, in turn.
    void takeOffered(DanmakuSource& source);
    template <class Done>
    auto forItem(Done done);

    PlayerServices services_;
    FileRef item_;
    quint64 generation_ = 0;       // of the item
    quint64 unionGeneration_ = 0;  // of the latest union asked for
    int pending_ = 0;
    std::vector<DanmakuSource> sources_;
    std::vector<qsizetype> shown_;
    std::vector<DanmakuFilter::Count> filterCounts_;
    std::vector<std::optional<DanmakuAligner::Alignment>> alignments_;
    std::function<std::shared_ptr<const DanmakuFilter>()> filterSource_;
    QJsonArray remembered_;
    QJsonArray offered_;
    QString offeredQuestion_;
    bool offerAccepted_ = false;
    std::vector<bool> offerTaken_;
    std::shared_ptr<const DanmakuTable> table_;
    bool building_ = false;
};
