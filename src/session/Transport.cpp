/*
 * Passes the controls on to the player and keeps the danmaku in step with it. A speed change goes
 * through the preferences: setRate() only stores it, and the change signal brings applyRate() to
 * set the video and the danmaku. The volume goes the other way, to the player first and then into
 * the preferences. Jumps and the restart at the end go through seek(), which moves both and
 * announces the new place.
 */
#include "session/Transport.h"

#include <algorithm>
#include <cmath>

#include "media/MediaPlayer.h"
#include "session/PlayerRules.h"
#include "session/PlayingDanmaku.h"
#include "storage/Preferences.h"

Transport::Transport(MediaPlayer* player, PlayingDanmaku* danmaku, Preferences& preferences, QObject* parent)
    : QObject(parent),
      player_(player),
      danmaku_(danmaku),
      preferences_(preferences),
      volume_(PlayerRules::storedVolume(preferences.playerVolume.get())) {
    player_->setDecoderThreads(int(preferences_.decoderThreads.get()));
    connect(&preferences_, &Preferences::changed, this, [this](KeyName key) {
        if (key == KeyName::playerSpeed) {
            applyRate();
        } else if (key == KeyName::decoderThreads) {
            player_->setDecoderThreads(int(preferences_.decoderThreads.get()));
        }
    });
}

double Transport::position() const {
    const qint64 ms = player_->time();
    return ms > 0 ? static_cast<double>(ms) / 1000.0 : 0.0;
}

double Transport::length() const {
    return player_->length();
}

double Transport::progress() const {
    const float p = player_->position();
    return p > 0 ? p : 0.0;
}

double Transport::rate() const {
    return preferences_.playerSpeed.get();
}

void Transport::play() {
    player_->play();
}

void Transport::pause() {
    player_->pause();
}

void Transport::togglePlay() {
    if (player_->isAtEnd()) {
        // Again from the beginning, the danmaku with it.
        seek(0);
        player_->play();
    } else if (player_->isPlaying()) {
        player_->pause();
    } else {
        player_->play();
    }
}

void Transport::seek(double progress) {
    const double p = PlayerRules::clampProgress(progress);
    // The danmaku get this computed target, not the player's reported time, which may not have
    // caught up yet: progress 0.25 of 1200 seconds is 300.
    const double seconds = length() * p;
    player_->setPosition(static_cast<float>(p));
    // The last hundredth counts as the end: in 1200 seconds, whatever lies past 1188.
    if (p > 0.99) {
        player_->itemDidEnd();
    }
    danmaku_->seek(seconds);
    emit positionChanged(position());
    emit positionJumped(seconds);
}

void Transport::jump(double seconds) {
    const double total = length();
    // Without a length, seconds cannot be turned into a progress, so the jump goes to the start.
    if (total == 0) {
        seek(0);
        return;
    }
    seek(PlayerRules::jumpProgress(total, position(), seconds));
}

void Transport::setVolume(int volume) {
    const int kept = PlayerRules::storedVolume(volume);
    // libVLC reports 0 until it has an audio output, so the kept value, not libVLC's, is the
    // one the next step starts from.
    player_->setVolume(kept);
    // The player was told even so; only the storing and the signal are spared.
    if (kept == volume_) {
        return;
    }
    volume_ = kept;
    preferences_.playerVolume.set(kept);
    emit volumeChanged(kept);
}

void Transport::changeVolume(double delta) {
    setVolume(PlayerRules::volumeAfter(volume_, delta));
    emit volumeStepped(volume_);
}

void Transport::toggleMute() {
    if (volume_ > 0) {
        // Muting at 60 keeps 60 here, and the next toggle brings it back. A volume lowered to 0 by
        // other means leaves this value alone, so an older mute's volume may return.
        unmutedVolume_ = volume_;
        setVolume(0);
    } else {
        setVolume(unmutedVolume_ > 0 ? unmutedVolume_ : static_cast<int>(Preferences::kMaxVolume));
    }
    emit volumeStepped(volume_);
}

void Transport::stepRate(double delta) {
    const std::optional<PreferenceRange> range = Preferences::range(KeyName::playerSpeed);
    // From 1.234, a step of 0.1 gives 1.334 and is rounded to 1.33. The clamp comes after the
    // rounding, so the result cannot leave the range.
    double next = delta == 0 ? 1.0 : rate() + delta;
    // Steps land on hundredths, whatever rate a slider left.
    next = std::round(next * 100) / 100;
    if (range) {
        next = std::clamp(next, range->minimum, range->maximum);
    }
    setRate(next);
}

void Transport::setRate(double rate) {
    // Applied when the preferences say it changed, as a change from anywhere else is.
    preferences_.playerSpeed.set(rate);
}

// Sends no rateChanged, since the kept speed itself is the same as before.
void Transport::applyKept() {
    // The speed chosen last time holds for every item until changed.
    const double speed = rate();
    player_->setRate(static_cast<float>(speed));
    danmaku_->setRate(speed);
    player_->setVolume(volume_);
}

void Transport::applyKeptVolume() {
    if (player_->volume() != volume_) {
        player_->setVolume(volume_);
    }
}

void Transport::applyRate() {
    const double speed = rate();
    player_->setRate(static_cast<float>(speed));
    danmaku_->setRate(speed);
    emit rateChanged(speed);
}
