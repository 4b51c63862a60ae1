#include "media/MediaPlayer.h"

#include <vlc/vlc.h>

#include <QFile>
#include <algorithm>

#include "media/Coordinator.h"
#include "media/MediaPlayerDelegate.h"
#include "media/VideoFrameSink.h"
#include "media/VlcHandles.h"
#include "support/LogCategories.h"

MediaPlayer::MediaPlayer(QObject* parent)
    : QObject(parent),
      vlc_(std::make_unique<VlcHandles>()),
      coordinator_(std::make_unique<Coordinator>(this)) {
    playerTimer_.setSingleShot(true);
    playerTimer_.setInterval(1000);
    connect(&playerTimer_, &QTimer::timeout, this, &MediaPlayer::onStallTimeout);

    if (libvlc_media_player_t* mp = vlc_->player()) coordinator_->attachPlayer(mp);

    fontSize_ = VlcHandles::kDefaultFontSize;
}

MediaPlayer::~MediaPlayer() {
    playerTimer_.stop();
    if (vlc_->player()) libvlc_media_player_stop(vlc_->player());
    qCDebug(lcMedia, "player deinit");
    coordinator_->detachAll();
    coordinator_.reset();
    vlc_.reset();
}

void MediaPlayer::setInstanceArguments(const QStringList& arguments) {
    VlcHandles::setInstanceArguments(arguments);
}

QStringList MediaPlayer::instanceArguments() {
    return VlcHandles::instanceArguments();
}

std::shared_ptr<VideoFrameSink> MediaPlayer::frameSink() const {
    return vlc_->sink();
}

void MediaPlayer::setDelegate(MediaPlayerDelegate* delegate) {
    delegate_ = delegate;
    delegateObject_ = dynamic_cast<QObject*>(delegate);
    delegateIsObject_ = delegateObject_ != nullptr;
}

MediaPlayerDelegate* MediaPlayer::delegate() const {
    return liveDelegate();
}

MediaPlayerDelegate* MediaPlayer::liveDelegate() const {
    if (delegateIsObject_ && !delegateObject_) return nullptr;
    return delegate_;
}

// Play list and items ---------------------------------------------------------------------

void MediaPlayer::play(const FileRef& item) {
    if (!item) return;
    if (queue_.setCurrent(item)) notifyPlayListChanged();
    loadCurrentItem();
    play();
}

void MediaPlayer::add(const FileRef& item) {
    if (queue_.add(item)) notifyPlayListChanged();
}

void MediaPlayer::add(const FileList& items) {
    if (queue_.add(items) > 0) notifyPlayListChanged();
}

void MediaPlayer::remove(const FileRef& item) {
    if (!item) return;
    queue_.remove(item);
    notifyPlayListChanged();
}

void MediaPlayer::notifyPlayListChanged() {
    if (MediaPlayerDelegate* delegate = liveDelegate()) delegate->playListChanged();
    emit playListChanged();
}

FileRef MediaPlayer::nextItem(bool wrap) const {
    return queue_.next(wrap);
}

void MediaPlayer::itemDidEnd() {
    announceNext(queue_.reachEnd());
}

bool MediaPlayer::announceNext(const FileRef& item) {
    if (!item) return false;
    if (MediaPlayerDelegate* delegate = liveDelegate()) delegate->playItem(item);
    emit playItemRequested(item);
    return true;
}

void MediaPlayer::stopQuietly() {
    // Stopping joins the media's input thread, so its last events are posted before the
    // generation moves on: they arrive stale and are dropped.
    if (libvlc_media_player_t* mp = vlc_->player()) libvlc_media_player_stop(mp);
    coordinator_->beginMedia();
    atEnd_ = false;
    reload_.reset();
    playerTimer_.stop();
    timeIsUpdate_ = false;
}

void MediaPlayer::loadCurrentItem() {
    stopQuietly();
    currentSubTitleFile_.reset();
    // A new media starts from nothing; its own events tell what it does.
    state_ = State::nothingSpecial;
    itemGaveStream_ = false;
    pictureKnown_ = false;
    itemLength_ = 0;
    const FileRef item = queue_.current();
    // No preparse: libVLC opens the file as it starts playing, and what the container says
    // (length, tracks, picture size) comes with the events of that start.
    vlc_->replaceMedia(item);
}

void MediaPlayer::settleAtEnd() {
    atEnd_ = true;
    playerTimer_.stop();
    timeIsUpdate_ = false;
    // The slider and the time label go to the end, wherever libVLC's last report left them.
    if (MediaPlayerDelegate* delegate = liveDelegate()) delegate->timeChanged();
    emit timeChanged();
}

void MediaPlayer::reloadAt(float position, bool paused) {
    libvlc_media_player_t* mp = vlc_->player();
    if (!mp) return;
    const double length = this->length();
    stopQuietly();
    state_ = State::nothingSpecial;
    pictureKnown_ = false;
    // A seek right after the start gets lost, and libVLC started paused shows no picture: the
    // media starts where it was asked to, and pauses once its clock runs (reloadClockRuns).
    const FileRef item = queue_.current();
    vlc_->replaceMedia(item, length * double(position));
    reload_ = Reload{position, paused};
    libvlc_media_player_play(mp);
    evaluateStatus();
}

void MediaPlayer::reloadClockRuns() {
    if (!reload_) return;
    if (!reload_->paused) {
        reload_.reset();
        return;
    }
    if (reload_->pauseSent) return;
    reload_->pauseSent = true;
    if (libvlc_media_player_t* mp = vlc_->player()) libvlc_media_player_set_pause(mp, 1);
}

// Status ----------------------------------------------------------------------------------

PlayerStatus MediaPlayer::statusFor(State state, bool timeIsUpdate) {
    switch (state) {
        case State::stopped:
            return PlayerStatus::stopped;
        case State::buffering:
            return timeIsUpdate ? PlayerStatus::playing : PlayerStatus::paused;
        case State::playing:
        case State::esAdded:
            return PlayerStatus::playing;
        case State::opening:
        case State::ended:
        case State::error:
        case State::paused:
        case State::nothingSpecial:
            break;
    }
    return PlayerStatus::paused;
}

void MediaPlayer::handleStateEvent(State state) {
    if (state == State::esAdded) {
        itemGaveStream_ = true;
        if (!pictureKnown_) pictureKnown_ = vlc_->exposeMediaPicture();
        emit tracksChanged();
    } else if (state == State::ended && !itemGaveStream_ && position() <= 0) {
        // libVLC ends some files it cannot read (random bytes) as if it had played them:
        // without a single track, time or step forward, that is a failure, and is said as one.
        state = State::error;
    } else if (state == State::stopped && atEnd_) {
        // libVLC reports a stop right after its end, and still holds the last picture.
        state = State::ended;
    } else if (state == State::buffering && state_ == State::paused) {
        // Filling its cache after a seek while paused: libVLC stays paused.
        return;
    }
    if (reload_ && reload_->paused && reload_->pauseSent) {
        if (state == State::paused) {
            // The reload came to rest where it was asked to.
            reload_.reset();
        } else if (state == State::playing) {
            // libVLC drops a pause asked for as it starts: ask again.
            if (libvlc_media_player_t* mp = vlc_->player()) libvlc_media_player_set_pause(mp, 1);
        }
    }
    if (state == State::playing) atEnd_ = false;
    state_ = state;
    vlc_->sink()->setHoldingStill(state == State::paused);
    const bool endsHere = state == State::ended && !atEnd_;
    if (endsHere) emit itemEnded();
    const bool nextNamed = evaluateStatus();
    // Nothing follows the end: stay there. What the play mode names is the delegate's to start.
    if (endsHere && !nextNamed) settleAtEnd();
    if (state == State::error) {
        emit playbackFailed(currentPlayItem());
    }
}

void MediaPlayer::handleLengthChanged() {
    if (const double known = length(); known > 0) itemLength_ = known;
    emit lengthChanged();
}

void MediaPlayer::handleTracksChanged() {
    emit tracksChanged();
}

void MediaPlayer::handleVideoOutput() {
    if (!pictureKnown_) pictureKnown_ = vlc_->exposeMediaPicture();
}

void MediaPlayer::handleTimeChanged() {
    // A report left over from before the end: the time shown is the end.
    if (atEnd_) return;
    // The reload's clock runs: libVLC plays where it was asked to, and takes a pause now.
    reloadClockRuns();
    // A transport stream names its picture's size only once it decodes.
    if (!pictureKnown_) pictureKnown_ = vlc_->exposeMediaPicture();
    if (MediaPlayerDelegate* delegate = liveDelegate()) delegate->timeChanged();
    emit timeChanged();
    playerTimer_.start();
    itemGaveStream_ = true;
    if (!timeIsUpdate_) {
        timeIsUpdate_ = true;
        evaluateStatus();
    }
}

void MediaPlayer::onStallTimeout() {
    timeIsUpdate_ = false;
    evaluateStatus();
}

bool MediaPlayer::evaluateStatus() {
    // A reload shows the player paused until it plays or pauses where it was asked to.
    const PlayerStatus status =
        reload_ && reload_->paused ? PlayerStatus::paused : statusFor(state_, timeIsUpdate_);
    if (MediaPlayerDelegate* delegate = liveDelegate()) delegate->statusChanged(status);
    emit statusChanged(status);

    // libVLC often stops short of the end mark when a file ends (0.98 on a ten-second
    // clip): the ended state is the end, whatever the position says.
    return announceNext(queue_.observe(state_ == State::ended ? 1.0 : double(position())));
}

// Transport -------------------------------------------------------------------------------

bool MediaPlayer::isPlaying() const {
    if (atEnd_) return false;
    // libVLC says it plays until a reload's pause has reached it.
    if (reload_) return !reload_->paused;
    return vlc_->player() && libvlc_media_player_is_playing(vlc_->player());
}

void MediaPlayer::play() {
    libvlc_media_player_t* mp = vlc_->player();
    if (!mp) return;
    if (atEnd_) {
        reloadAt(0, false);
        return;
    }
    if (reload_) {
        const bool pauseSent = reload_->pauseSent;
        reload_->paused = false;
        // Not yet asked to pause: the reload plays on once its clock runs.
        if (!pauseSent) return;
        reload_.reset();
        // libVLC takes its transport requests in order: this undoes the pause.
        libvlc_media_player_play(mp);
        return;
    }
    if (libvlc_media_player_get_state(mp) == libvlc_Paused) {
        libvlc_media_player_set_pause(mp, 0);
    } else {
        libvlc_media_player_play(mp);
    }
}

void MediaPlayer::pause() {
    if (!vlc_->player() || atEnd_) return;
    if (reload_) {
        reload_->paused = true;
    } else {
        libvlc_media_player_set_pause(vlc_->player(), 1);
    }
}

void MediaPlayer::stop() {
    atEnd_ = false;
    reload_.reset();
    if (vlc_->player()) libvlc_media_player_stop(vlc_->player());
}

float MediaPlayer::position() const {
    if (!vlc_->player()) return -1.0f;
    if (atEnd_) return 1.0f;
    if (reload_) return reload_->position;
    return libvlc_media_player_get_position(vlc_->player());
}

void MediaPlayer::setPosition(float position) {
    if (!vlc_->player()) return;
    if (atEnd_ || (reload_ && !reload_->pauseSent)) {
        // libVLC has not started where the reload asked yet, and would lose a seek: again there.
        reloadAt(position, atEnd_ || reload_->paused);
        return;
    }
    // A reload on its way to its pause keeps reporting where it is going.
    if (reload_) reload_->position = position;
    vlc_->sink()->expectChange();
    libvlc_media_player_set_position(vlc_->player(), position);
}

qint64 MediaPlayer::time() const {
    if (!vlc_->player()) return -1;
    if (atEnd_ || reload_) {
        const double seconds = length() * double(position());
        return qint64(seconds * 1000.0);
    }
    return qint64(libvlc_media_player_get_time(vlc_->player()));
}

double MediaPlayer::length() const {
    libvlc_time_t milliseconds = vlc_->media() ? libvlc_media_get_duration(vlc_->media()) : -1;
    if (milliseconds <= 0 && vlc_->media() && vlc_->player())
        milliseconds = libvlc_media_player_get_length(vlc_->player());
    // A reload of the item knows its length only once libVLC has opened it again.
    return milliseconds > 0 ? double(milliseconds) / 1000.0 : itemLength_;
}

float MediaPlayer::rate() const {
    return vlc_->player() ? libvlc_media_player_get_rate(vlc_->player()) : 1.0f;
}

void MediaPlayer::setRate(float rate) {
    if (vlc_->player()) libvlc_media_player_set_rate(vlc_->player(), rate);
}

int MediaPlayer::volume() const {
    const int volume = vlc_->player() ? libvlc_audio_get_volume(vlc_->player()) : -1;
    return volume < 0 ? 0 : volume;
}

void MediaPlayer::setVolume(int volume) {
    if (vlc_->player()) libvlc_audio_set_volume(vlc_->player(), volume);
}

void MediaPlayer::setDecoderThreads(int threads) {
    vlc_->setDecoderThreads(threads);
}

MediaPlayer::SnapshotCallBack MediaPlayer::snapshotCallBack() const {
    libvlc_media_player_t* mp = vlc_->player();
    if (!mp) return {};
    libvlc_media_player_retain(mp);
    const std::shared_ptr<libvlc_media_player_t> held(mp, libvlc_media_player_release);
    return [held](const QString& path) {
        const QByteArray native = QFile::encodeName(path);
        // Width and height 0: the picture's own size (its pixel aspect applied).
        return libvlc_video_take_snapshot(held.get(), 0, native.constData(), 0, 0) == 0;
    };
}

// Tracks ----------------------------------------------------------------------------------

namespace {

template <class Made>
std::optional<Made> trackAt(const std::vector<VlcHandles::Track>& tracks, int at) {
    if (at < 0 || size_t(at) >= tracks.size()) return std::nullopt;
    return Made{tracks[size_t(at)].id, tracks[size_t(at)].name};
}

// libVLC's current track by its id, as the entry of the list that has it.
template <class Made>
std::optional<Made> trackWithId(const std::vector<VlcHandles::Track>& tracks, int id) {
    const auto at = std::find_if(tracks.begin(), tracks.end(), [&](const auto& t) { return t.id == id; });
    if (at == tracks.end()) return std::nullopt;
    return Made{at->id, at->name};
}

}  // namespace

int MediaPlayer::audioTrackCount() const {
    return int(vlc_->audioTracks().size());
}

std::optional<AudioChannel> MediaPlayer::audioChannel(int at) const {
    return trackAt<AudioChannel>(vlc_->audioTracks(), at);
}

std::optional<AudioChannel> MediaPlayer::currentAudioChannel() const {
    if (!vlc_->player()) return std::nullopt;
    return trackWithId<AudioChannel>(vlc_->audioTracks(), libvlc_audio_get_track(vlc_->player()));
}

void MediaPlayer::setCurrentAudioChannel(const AudioChannel& channel) {
    if (vlc_->player()) libvlc_audio_set_track(vlc_->player(), channel.index);
}

int MediaPlayer::subtitleTrackCount() const {
    return int(vlc_->subtitleTracks().size());
}

std::optional<Subtitle> MediaPlayer::subtitle(int at) const {
    return trackAt<Subtitle>(vlc_->subtitleTracks(), at);
}

SubtitleRef MediaPlayer::currentSubtitle() const {
    if (currentSubTitleFile_) return currentSubTitleFile_;
    if (!vlc_->player()) return nullptr;
    const int id = libvlc_video_get_spu(vlc_->player());
    if (auto track = trackWithId<Subtitle>(vlc_->subtitleTracks(), id))
        return std::make_shared<Subtitle>(*track);
    return nullptr;
}

void MediaPlayer::setCurrentSubTitleFile(const SubtitleRef& subtitle) {
    currentSubTitleFile_ = subtitle;
    if (currentSubTitleFile_) currentSubTitleFile_->load(*this);
}

void MediaPlayer::setCurrentSubtitleTrack(int index) {
    vlc_->sink()->expectChange();
    if (vlc_->player()) libvlc_video_set_spu(vlc_->player(), index);
}

bool MediaPlayer::isShowingSubtitle() const {
    return vlc_->player() && libvlc_video_get_spu(vlc_->player()) >= 0;
}

bool MediaPlayer::addSubtitleSlave(const QUrl& url) {
    if (!vlc_->player()) return false;
    const QByteArray uri = url.toString(QUrl::FullyEncoded).toUtf8();
    vlc_->sink()->expectChange();
    return libvlc_media_player_add_slave(vlc_->player(), libvlc_media_slave_type_subtitle, uri.constData(),
                                         true) == 0;
}
