#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "danmaku/DanmakuFilter.h"
#include "danmaku/DanmakuTable.h"
#include "network/Match.h"
#include "session/DanmakuFeeder.h"
#include "session/EpisodeLoader.h"
#include "session/NowPlaying.h"
#include "session/PlayerServices.h"

enum class KeyName;
class DanmakuEngine;

// The danmaku of the playing item, from the table the item's road delivered to the renderer's
// engine: the feeder that hands them over second by second, where they came from and how many
// there are, whether they are shown, their offset and the filters. It follows the renderer's
// clock for the session (start, pause, seek, rate) and applies the danmaku preferences
// whoever stores them.
//
// Everything runs on the GUI thread.
class PlayingDanmaku final : public QObject {
    Q_OBJECT

public:
    PlayingDanmaku(const PlayerServices& services, QObject* parent = nullptr);
    ~PlayingDanmaku() override;

    // The renderer's clock and items; whoever draws the danmaku draws this engine.
    DanmakuEngine* engine() const { return engine_; }
    // The item's danmaku as they came, and the last second handed to the renderer.
    const DanmakuTable& table() const { return feeder_->table(); }
    // What the danmaku are filtered by now (none before the block list was first read).
    const DanmakuFilter* filter() const { return feeder_->filter().get(); }
    std::optional<quint64> lastSecond() const { return feeder_->danmakuTime(); }
    // The same filter, shared, for work on another thread.
    std::shared_ptr<const DanmakuFilter> sharedFilter() const { return feeder_->filter(); }
    std::shared_ptr<const DanmakuTable> sharedTable() const { return feeder_->sharedTable(); }
    // The global offset, in seconds: every danmaku shows that much later.
    double offsetSeconds() const;
    qsizetype count() const;
    bool isShown() const { return feeder_->isShown(); }
    // For tests: the source of the density draws (uniform values below 2^24).
    void setDensityRandomSource(DanmakuScheduler::RandomSource source);
    // For the danmaku settings panel: where the danmaku come from, with how many there are.
    QString sourceText(const std::optional<Match>& match, const QString& localFileName) const;

    // A new item: nothing known of its danmaku.
    void reset() { nowPlaying_.reset(); }
    // A new item starts with these danmaku from origin, the renderer's clock back to 0.
    void begin(DanmakuTable table, EpisodeLoader::Origin origin);
    // The item's danmaku are replaced while it plays: the new ones start from videoSeconds
    // (the seconds already past are not flung onto the screen, only what would be on its way
    // by now).
    void replace(DanmakuTable table, EpisodeLoader::Origin origin, double videoSeconds);
    // A danmaku file's danmaku replace the item's: the renderer's clock and the last second
    // stay, and the new danmaku start with the next second handed over.
    void replaceFromFile(DanmakuTable table);
    // The table handed over changes and nothing else: the union of the item's sources, made
    // anew. Its danmaku start with the next second handed over.
    void setTable(DanmakuTable table) { feeder_->setTable(std::move(table)); }
    // The same for a table shared with its maker, which is not copied; null is no danmaku.
    void setTable(std::shared_ptr<const DanmakuTable> table) { feeder_->setTable(std::move(table)); }
    // How many of the item's danmaku the filters block, counted on a worker: done gets the
    // count on the GUI thread, unless this object is gone.
    void countBlocked(std::function<void(const DanmakuFilter::Count&)> done);

    // The renderer's clock follows the video.
    void start();
    void pause();
    void feed() { feeder_->feed(); }
    void seek(double seconds) { feeder_->seek(seconds); }
    void setRate(double rate);

    void setShown(bool shown);
    void setOffset(int seconds);
    // The block list, the kinds shown and merging as the preferences say now.
    void applyFilterPreferences() { feeder_->applyFilterPreferences(); }

signals:
    void shownChanged(bool shown);
    // The table, the filter or the offset changed: what shows when is different.
    void contentChanged();

private:
    void preferenceChanged(KeyName key);

    Preferences& preferences_;
    DanmakuEngine* engine_;
    std::unique_ptr<DanmakuFeeder> feeder_;
    NowPlaying nowPlaying_;
};
