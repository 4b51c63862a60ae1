/*
 * Carries the loader's missing-danmaku error to the indicator, and the indicator's button back to
 * the session. update() picks the button's action from the error and the stored address; both the
 * loader's signal and a window activation lead to it.
 */
#include "player/MissingDanmakuPresenter.h"

#include "network/NetworkError.h"
#include "network/NetworkManager.h"
#include "player/ui/MissingDanmakuIndicator.h"
#include "session/PlaybackSession.h"
#include "storage/Preferences.h"

MissingDanmakuPresenter::MissingDanmakuPresenter(PlaybackSession* session, MissingDanmakuIndicator* indicator,
                                                 QObject* parent)
    : QObject(parent), session_(session), indicator_(indicator) {
    connect(session->loader(), &EpisodeLoader::missingDanmakuChanged, this, &MissingDanmakuPresenter::update);
    connect(indicator, &MissingDanmakuIndicator::retryRequested, session, &PlaybackSession::retryDanmaku);
    connect(indicator, &MissingDanmakuIndicator::settingRequested, this, [this] {
        // The address may have been set since the note was drawn.
        if (!addressIsSet()) {
            emit serviceSettingRequested();
        } else if (session_) {
            session_->retryDanmaku();
        }
    });
}

// A session that is gone counts as no address, so a click then asks for the setting.
bool MissingDanmakuPresenter::addressIsSet() const {
    return session_ && !NetworkManager::isPlaceholderHost(session_->services().preferences.host.get());
}

void MissingDanmakuPresenter::update() {
    if (!session_ || !indicator_) {
        return;
    }
    const EpisodeLoader* loader = session_->loader();
    const std::optional<Error>& missing = loader->missingDanmaku();
    if (!missing) {
        indicator_->clear();
        return;
    }
    // The placeholder address of a fresh install is a setting to make: no retry would help.
    const bool notSet = missing->is(NetworkError::domain, NetworkError::serviceNotSet) && !addressIsSet();
    indicator_->showReason(
        missing->description(),
        notSet ? MissingDanmakuIndicator::Action::openSetting : MissingDanmakuIndicator::Action::retry,
        loader->isRetrying());
}

void MissingDanmakuPresenter::windowActivated() {
    // Redraws first: a changed address sends no signal here, yet the button's action depends on
    // it.
    update();
    if (!session_) {
        return;
    }
    const std::optional<Error>& missing = session_->loader()->missingDanmaku();
    // Retries by itself only after the error of an unset address. Other failures wait for a click,
    // or each return to the window would start another attempt.
    if (missing && missing->is(NetworkError::domain, NetworkError::serviceNotSet) && addressIsSet()) {
        session_->retryDanmaku();
    }
}
