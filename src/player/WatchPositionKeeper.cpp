/*
 * Turns the rules' verdict on a left position into a write to the history or a removal from it,
 * and reads the history back to offer a resume. An offer goes through a delayed call to the
 * prompt, whose button ends in the resume hook. Both steps capture the loader's generation and
 * compare it when their callback runs.
 */
#include "player/WatchPositionKeeper.h"

#include <QTimer>

#include "player/EpisodeLoader.h"
#include "player/PlayerRules.h"
#include "player/ui/GotoLastWatchPointView.h"
#include "storage/HistoryManager.h"

WatchPositionKeeper::WatchPositionKeeper(HistoryManager& history, const EpisodeLoader* loader, QWidget* screen,
                                         Hooks hooks)
    : QObject(screen), history_(history), loader_(loader), screen_(screen), hooks_(std::move(hooks)) {}

// The key and position written are the ones the rules return, not the arguments.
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
    const quint64 generation = loader_->generation();
    QTimer::singleShot(500, this, [this, p, generation] {
        if (loader_ && generation == loader_->generation()) {
            showPrompt(p);
        }
    });
}

void WatchPositionKeeper::showPrompt(double position) {
    if (!screen_ || !loader_) {
        return;
    }
    auto* prompt = new GotoLastWatchPointView();
    prompt->setTimeString(GotoLastWatchPointView::resumeText(hooks_.length(), position));
    // The button may be clicked after this object is gone, so its callback holds a guarded
    // pointer. The timer in offerResume needs none, since its context object cancels it.
    QPointer<WatchPositionKeeper> self(this);
    const quint64 generation = loader_->generation();
    prompt->setDidClickGotoButton([self, position, generation] {
        if (self && self->loader_ && generation == self->loader_->generation()) {
            self->hooks_.resume(position);
        }
    });
    prompt->show(screen_);
    emit promptShown(position);
}
