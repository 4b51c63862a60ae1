#include "app/DesktopBridge.h"

#include <cmath>
#include <cstdio>

#include "desktop/MprisModel.h"
#include "desktop/MprisService.h"
#include "desktop/ScreenSaverInhibitor.h"
#include "media/MediaPlayer.h"
#include "player/PlayerViewController.h"
#include "storage/Preferences.h"

namespace {
constexpr double kMicroseconds = 1e6;

MprisModel::Status modelStatus(PlayerStatus status) {
    switch (status) {
        case PlayerStatus::playing:
            return MprisModel::Status::playing;
        case PlayerStatus::paused:
            return MprisModel::Status::paused;
        case PlayerStatus::stopped:
            break;
    }
    return MprisModel::Status::stopped;
}
}  // namespace

DesktopBridge::DesktopBridge(PlayerViewController* player, QDBusConnection connection, QObject* parent)
    : QObject(parent),
      player_(player),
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
    std::fprintf(stderr, "tovalu: no media-player interface on the session bus: %s\n",
                 qPrintable(service_->errorText()));
    return false;
}

void DesktopBridge::release() {
    inhibitor_->releaseNow();
}

void DesktopBridge::connectPlayer() {
    if (!player_) {
        return;
    }
    PlayerViewController* screen = player_;
    MediaPlayer* engine = screen->player();
    model_->setVolume(screen->volume() / 100.0);
    model_->setRate(engine->rate());
    model_->setPositionSource([engine] { return engine->time() * 1000; });

    connect(engine, &MediaPlayer::statusChanged, this, [this, engine](PlayerStatus status) {
        model_->setStatus(modelStatus(status));
        model_->setRate(engine->rate());
        inhibitor_->setActive(status == PlayerStatus::playing);
    });
    // The length arrives once libVLC has read the media, and the media panel changes the rate
    // without telling anyone but the engine: both are picked up as time goes on.
    connect(engine, &MediaPlayer::timeChanged, this, [this, engine] {
        model_->setLengthUs(std::llround(engine->length() * kMicroseconds));
        model_->setRate(engine->rate());
    });
    connect(engine, &MediaPlayer::playListChanged, this, &DesktopBridge::updateCanGoNext);
    connect(screen, &PlayerViewController::playbackBegan, this, [this, engine](const QUrl& url) {
        model_->beginTrack(url);
        model_->setLengthUs(std::llround(engine->length() * kMicroseconds));
        updateCanGoNext();
    });
    connect(screen, &PlayerViewController::titleChanged, model_, &MprisModel::setTitle);
    connect(screen, &PlayerViewController::volumeChanged, this,
            [this](int volume) { model_->setVolume(volume / 100.0); });
    connect(screen, &PlayerViewController::positionJumped, this,
            [this](double seconds) { model_->noteSeeked(std::llround(seconds * kMicroseconds)); });
}

void DesktopBridge::connectRequests() {
    connect(model_, &MprisModel::raiseRequested, this, &DesktopBridge::raiseRequested);
    connect(model_, &MprisModel::quitRequested, this, &DesktopBridge::quitRequested);
    connect(model_, &MprisModel::openRequested, this,
            [this](const QUrl& file) { emit openRequested({file}); });
    if (!player_) {
        return;
    }
    PlayerViewController* screen = player_;
    MediaPlayer* engine = screen->player();
    connect(model_, &MprisModel::togglePlayRequested, screen, &PlayerViewController::togglePlay);
    connect(model_, &MprisModel::playRequested, engine, qOverload<>(&MediaPlayer::play));
    connect(model_, &MprisModel::pauseRequested, engine, &MediaPlayer::pause);
    connect(model_, &MprisModel::stopRequested, screen, [screen, engine] {
        screen->saveWatchPosition();
        engine->stop();
    });
    connect(model_, &MprisModel::nextRequested, screen, &PlayerViewController::playNext);
    connect(model_, &MprisModel::seekRequested, screen, [screen, engine](double seconds) {
        const double length = engine->length();
        if (length > 0) {
            screen->seek(seconds / length);
        }
    });
    connect(model_, &MprisModel::volumeRequested, screen, &PlayerViewController::setVolume);
    connect(model_, &MprisModel::rateRequested, screen, [this, screen](double rate) {
        // As if chosen in the media panel: kept for the next items too.
        screen->services().preferences.playerSpeed.set(rate);
        screen->mediaSettingDidChangePlayerSpeed(rate);
        model_->setRate(rate);
    });
}

void DesktopBridge::updateCanGoNext() {
    if (player_) {
        model_->setCanGoNext(player_->player()->nextItem(false) != nullptr);
    }
}
