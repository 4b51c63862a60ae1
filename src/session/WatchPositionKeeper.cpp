/*
 * Stores or removes an episode's position as PlayerRules decides, and offers a stored one again
 * after a short delay. The loader's generation number ties an offer to the item it was made for.
 */
#include "session/WatchPositionKeeper.h"

#include <QTimer>

#include "session/EpisodeLoader.h"
#include "session/PlayerRules.h"
#include "storage/HistoryManager.h"

WatchPositionKeeper::WatchPositionKeeper(HistoryManager& history, const EpisodeLoader* loader,
                                         QObject* parent)
    : QObject(parent), history_(history), loader_(loader) {}

void WatchPositionKeeper::save(qint64 episodeId, double position) {
    const auto write = PlayerRules::watchHistoryWrite(episodeId, position);
    switch (write.action) {
        case PlayerRules::HistoryAction::none:
            break;
        case PlayerRules::HistoryAction::save:
            history_.saveWatchTime(write.key, write.position);
            break;
        case PlayerRules::HistoryAction::remove:
            history_.removeWatchTime(write.key);
            break;
    }
}

void WatchPositionKeeper::offerResume(qint64 episodeId) {
    const auto position = PlayerRules::resumePosition(history_.storeObject(), episodeId);
    if (!position || !loader_) {
        return;
    }
    const double p = *position;
    // Taken now and compared when the timer fires: if another item was loaded within the 500 ms,
    // the numbers differ and no offer is made. With this object as context, its destruction
    // cancels the timer.
    const quint64 generation = loader_->generation();
    QTimer::singleShot(500, this, [this, p, generation] {
        if (isCurrent(generation)) {
            emit resumeOffered(p, generation);
        }
    });
}

bool WatchPositionKeeper::isCurrent(quint64 generation) const {
    // A loader that is gone makes every generation outdated.
    return loader_ && loader_->generation() == generation;
}
