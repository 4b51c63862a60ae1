/*
 * Passes bus reads and calls on to the model and its jumps back out as the Seeked signal. Writes
 * and calls are only requests: the properties read here change once the player's new state has
 * been fed to the model. Property changes do not pass through here; MprisService sends them.
 */
#include "desktop/MprisPlayerAdaptor.h"

#include "desktop/MprisModel.h"

MprisPlayerAdaptor::MprisPlayerAdaptor(QObject* host, MprisModel* model)
    : QDBusAbstractAdaptor(host), model_(model) {
    connect(model_, &MprisModel::seeked, this, [this](qint64 position) { emit Seeked(position); });
}

QString MprisPlayerAdaptor::playbackStatus() const {
    return model_->playbackStatus();
}

QVariantMap MprisPlayerAdaptor::metadata() const {
    return model_->metadata();
}

qlonglong MprisPlayerAdaptor::position() const {
    return model_->position();
}

double MprisPlayerAdaptor::volume() const {
    return model_->volume();
}

// The model clamps the value to 0…1 and asks the player for a whole percentage: 1.5 requests 100.
void MprisPlayerAdaptor::setVolume(double volume) {
    model_->requestVolume(volume);
}

double MprisPlayerAdaptor::rate() const {
    return model_->rate();
}

// The model drops a rate outside its minimum and maximum, so writing 0 has no effect.
void MprisPlayerAdaptor::setRate(double rate) {
    model_->requestRate(rate);
}

double MprisPlayerAdaptor::minimumRate() const {
    return MprisModel::kMinimumRate;
}

double MprisPlayerAdaptor::maximumRate() const {
    return MprisModel::kMaximumRate;
}

bool MprisPlayerAdaptor::canPlay() const {
    return model_->canPlay();
}

bool MprisPlayerAdaptor::canPause() const {
    return model_->canPause();
}

bool MprisPlayerAdaptor::canSeek() const {
    return model_->canSeek();
}

bool MprisPlayerAdaptor::canGoNext() const {
    return model_->canGoNext();
}

void MprisPlayerAdaptor::PlayPause() {
    model_->playPause();
}

void MprisPlayerAdaptor::Play() {
    model_->play();
}

void MprisPlayerAdaptor::Pause() {
    model_->pause();
}

void MprisPlayerAdaptor::Stop() {
    model_->stop();
}

void MprisPlayerAdaptor::Next() {
    model_->next();
}

// Relative to the current position: 15 s forward from 50 s in a 60 s track passes the end, and the
// model treats it as next().
void MprisPlayerAdaptor::Seek(qlonglong Offset) {
    model_->seek(Offset);
}

// The model compares the path with the current track id, so a late call meant for an earlier track
// is ignored.
void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
    model_->setPosition(TrackId.path(), Position);
}

void MprisPlayerAdaptor::OpenUri(const QString& Uri) {
    // Anything but a local file is not ours to open; the call does nothing then.
    model_->openUri(Uri);
}
