/*
 * Joins the feeder, which holds the table and the filter, to the engine, which holds the clock and
 * the offset. A table delivered by begin, replace or replaceFromFile is first noted with its
 * origin and then moved into the feeder, an order the move makes necessary. Changed preferences
 * arrive through one slot, which routes them to the same setters other callers use. Listeners hear
 * of new content through contentChanged, raised by the feeder's callback or by a new offset.
 */
#include "session/PlayingDanmaku.h"

#include "danmaku/render/DanmakuEngine.h"
#include "storage/Preferences.h"
#include "support/Background.h"

PlayingDanmaku::PlayingDanmaku(const PlayerServices& services, QObject* parent)
    : QObject(parent),
      preferences_(services.preferences),
      engine_(new DanmakuEngine(this)),
      feeder_(std::make_unique<DanmakuFeeder>(engine_, services.preferences, services.danmaku)) {
    // Set on the engine directly, not through setOffset, so construction raises no contentChanged
    // for it. The slot connected below hears of later changes only, so the stored value has to be
    // read here.
    engine_->setOffsetTime(static_cast<double>(preferences_.danmakuOffsetTime.get()));
    feeder_->setChangedCallBack([this] { emit contentChanged(); });
    feeder_->applyFilterPreferences();
    connect(&preferences_, &Preferences::changed, this, &PlayingDanmaku::preferenceChanged);
}

// The feeder, a member, is destroyed before QObject's destructor deletes the engine, a child, so
// the engine pointer given to the feeder outlives it.
PlayingDanmaku::~PlayingDanmaku() = default;

// Adds up the list of each second on every call: 2 danmaku in one second and 5 in another give 7.
qsizetype PlayingDanmaku::count() const {
    qsizetype count = 0;
    for (const auto& [second, items] : feeder_->table()) {
        count += static_cast<qsizetype>(items.size());
    }
    return count;
}

void PlayingDanmaku::setDensityRandomSource(DanmakuScheduler::RandomSource source) {
    feeder_->setDensityRandomSource(std::move(source));
}

QString PlayingDanmaku::sourceText(const std::optional<Match>& match, const QString& localFileName) const {
    return nowPlaying_.sourceText(match, localFileName);
}

void PlayingDanmaku::begin(DanmakuTable table, EpisodeLoader::Origin origin) {
    nowPlaying_.noteDanmaku(origin, table);
    feeder_->restart(std::move(table));
}

void PlayingDanmaku::replace(DanmakuTable table, EpisodeLoader::Origin origin, double videoSeconds) {
    nowPlaying_.noteDanmaku(origin, table);
    feeder_->setTable(std::move(table));
    // Comes after setTable so that the seek works on the new table. The offset is added to the
    // video's time: 100 s with an offset of 5 seeks to 105.
    feeder_->seek(videoSeconds + engine_->offsetTime());
}

void PlayingDanmaku::replaceFromFile(DanmakuTable table) {
    nowPlaying_.noteDanmaku(EpisodeLoader::Origin::localFile, table);
    feeder_->setTable(std::move(table));
}

// Both shared pointers are taken before the work is handed over, so a table or filter replaced
// meanwhile stays alive until it is counted. The result describes the moment of the call.
void PlayingDanmaku::countBlocked(std::function<void(const DanmakuFilter::Count&)> done) {
    // Counting what the rules block walks the whole table: tens of milliseconds for a long
    // episode, so not on the GUI thread.
    Background::run(
        this,
        // No filter yet while a long block list is still being made: nothing counts as blocked.
        [filter = feeder_->filter(), table = feeder_->sharedTable()] {
            return filter ? filter->count(*table) : DanmakuFilter().count(*table);
        },
        std::move(done));
}

void PlayingDanmaku::start() {
    engine_->start();
}

void PlayingDanmaku::pause() {
    engine_->pause();
}

void PlayingDanmaku::setRate(double rate) {
    engine_->setRate(rate);
}

void PlayingDanmaku::setShown(bool shown) {
    if (shown == feeder_->isShown()) {
        return;
    }
    feeder_->setShown(shown);
    emit shownChanged(shown);
}

void PlayingDanmaku::setOffset(int seconds) {
    // Compares what the engine holds before and after, so storing the same offset again announces
    // nothing.
    const double before = engine_->offsetTime();
    engine_->setOffsetTime(static_cast<double>(seconds));
    if (engine_->offsetTime() != before) emit contentChanged();
}

double PlayingDanmaku::offsetSeconds() const {
    return engine_->offsetTime();
}

void PlayingDanmaku::preferenceChanged(KeyName key) {
    switch (key) {
        case KeyName::showDanmaku:
            setShown(preferences_.isShowDanmaku.get());
            break;
        case KeyName::danmakuOffsetTime:
            setOffset(static_cast<int>(preferences_.danmakuOffsetTime.get()));
            break;
        // These keys share one call that reads all the filter preferences anew, so it does not
        // matter which of them changed.
        case KeyName::danmakuBlockList:
        case KeyName::danmakuShowScroll:
        case KeyName::danmakuShowTop:
        case KeyName::danmakuShowBottom:
        case KeyName::danmakuShowColored:
        case KeyName::danmakuMergeDuplicates:
            applyFilterPreferences();
            break;
        default:
            break;
    }
}
