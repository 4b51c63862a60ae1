/*
 * Translates in both directions between the playback session and the MPRIS model that the bus
 * service is built on. The constructor does the wiring: session signals are converted to the
 * model's units and pushed into it, and the model's request signals become session actions or
 * direct setter calls. Raise, quit and open requests are passed on as this object's own signals.
 * Registering on the bus is a separate step, start(), so the model already follows the session by
 * then. With a null session those three forwarded requests are still connected, and the rest is
 * skipped.
 */
#include "app/DesktopBridge.h"

#include <cmath>
#include <cstdio>

#include "desktop/MprisModel.h"
#include "desktop/MprisService.h"
#include "desktop/ScreenSaverInhibitor.h"
#include "media/MediaPlayer.h"
#include "session/ActionTable.h"
#include "session/PlaybackSession.h"
#include "support/Diagnostic.h"
#include "support/LogCategories.h"

namespace {
// Microseconds in a second: a length of 12.5 s reaches the model as 12500000.
constexpr double kMicroseconds = 1e6;

MprisModel::Status modelStatus(PlayerStatus status) {
    switch (status) {
        case PlayerStatus::playing:
            return MprisModel::Status::playing;
        case PlayerStatus::paused:
            return MprisModel::Status::paused;
        case PlayerStatus::stopped:
            // Leaves the switch for the return below, which also covers a value outside the
            // enumerators.
            break;
    }
    return MprisModel::Status::stopped;
}
}  // namespace

// The service is built from model_, so model_ must stay declared before it in the class. All three
// helpers are children of this object, which deletes them.
DesktopBridge::DesktopBridge(PlaybackSession* session, QDBusConnection connection, QObject* parent)
    : QObject(parent),
      session_(session),
      model_(new MprisModel(this)),
      service_(new MprisService(model_, connection, this)),
      inhibitor_(new ScreenSaverInhibitor(connection, this)) {
    connectPlayer();
    connectRequests();
}

DesktopBridge::~DesktopBridge() = default;

bool DesktopBridge::start() {
    if (service_->start()) {
        return true;
    }
    writeDiagnostic(lcApp(), QStringLiteral("tovalu: no media-player interface on the session bus: ") +
                                 service_->errorText());
    return false;
}

void DesktopBridge::release() {
    inhibitor_->releaseNow();
}

void DesktopBridge::connectPlayer() {
    if (!session_) {
        return;
    }
    PlaybackSession* session = session_;
    MediaPlayer* engine = session->player();
    // The session counts volume in percent and the model as a fraction, so 50 becomes 0.5.
    model_->setVolume(session->volume() / 100.0);
    model_->setRate(engine->rate());
    // A function rather than a number, so the position is read from the engine when asked for. It
    // holds the bare engine pointer, which must stay valid as long as the model may call it.
    model_->setPositionSource([engine] { return engine->time() * 1000; });

    connect(session, &PlaybackSession::stateChanged, this, [this, engine](PlayerStatus status) {
        model_->setStatus(modelStatus(status));
        model_->setRate(engine->rate());
        // Only playing holds the screensaver off; pausing or stopping lets it go.
        inhibitor_->setActive(status == PlayerStatus::playing);
    });
    // The length arrives once libVLC has read the media, and libVLC takes a new item's rate
    // only once it plays: both are picked up as time goes on.
    connect(session, &PlaybackSession::positionChanged, this, [this, session, engine] {
        model_->setLengthUs(std::llround(session->length() * kMicroseconds));
        model_->setRate(engine->rate());
    });
    connect(session, &PlaybackSession::rateChanged, model_, &MprisModel::setRate);
    connect(session, &PlaybackSession::playListChanged, this, &DesktopBridge::updateCanGoNext);
    connect(session, &PlaybackSession::playbackBegan, this, [this, session](const QUrl& url) {
        model_->beginTrack(url);
        model_->setLengthUs(std::llround(session->length() * kMicroseconds));
        updateCanGoNext();
    });
    connect(session, &PlaybackSession::titleChanged, model_, &MprisModel::setTitle);
    connect(session, &PlaybackSession::volumeChanged, this,
            [this](int volume) { model_->setVolume(volume / 100.0); });
    connect(session, &PlaybackSession::positionJumped, this,
            [this](double seconds) { model_->noteSeeked(std::llround(seconds * kMicroseconds)); });
}

void DesktopBridge::connectRequests() {
    connect(model_, &MprisModel::raiseRequested, this, &DesktopBridge::raiseRequested);
    connect(model_, &MprisModel::quitRequested, this, &DesktopBridge::quitRequested);
    connect(model_, &MprisModel::openRequested, this,
            [this](const QUrl& file) { emit openRequested({file}); });
    if (!session_) {
        return;
    }
    PlaybackSession* session = session_;
    // The commands go through the table as the keys and the menus do; what carries a value (a
    // position, a volume, a speed) is set directly.
    const auto run = [this, session](const char* id) {
        // The id is copied into a QString held by the returned lambda, which runs later, when the
        // request arrives.
        return [session, name = QString::fromLatin1(id)] { session->actions()->trigger(name); };
    };
    connect(model_, &MprisModel::togglePlayRequested, session, run("playPause"));
    connect(model_, &MprisModel::playRequested, session, run("play"));
    connect(model_, &MprisModel::pauseRequested, session, run("pause"));
    connect(model_, &MprisModel::stopRequested, session, run("stop"));
    connect(model_, &MprisModel::nextRequested, session, run("next"));
    // The session seeks by fraction of the length: 30 s into a 120 s video is 0.25. While the
    // length is unknown or zero the request is dropped, which also avoids dividing by zero.
    connect(model_, &MprisModel::seekRequested, session, [session](double seconds) {
        const double length = session->length();
        if (length > 0) {
            session->seek(seconds / length);
        }
    });
    connect(model_, &MprisModel::volumeRequested, session, &PlaybackSession::setVolume);
    // As if chosen in the media panel: kept for the next items too.
    connect(model_, &MprisModel::rateRequested, session, &PlaybackSession::setRate);
}

// Runs on list changes and at each playback start, since either can change whether an item
// follows.
void DesktopBridge::updateCanGoNext() {
    if (session_) {
        model_->setCanGoNext(session_->player()->nextItem(false) != nullptr);
    }
}
