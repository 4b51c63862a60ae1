#include "media/MediaPlayer.h"

#include <vlc/vlc.h>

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
    // libVLC ends a parse itself at its timeout; the extra second covers a preparser that is
    // still busy with an earlier media.
    parseTimer_.setSingleShot(true);
    parseTimer_.setInterval(kParseTimeoutMs + 1000);
    connect(&parseTimer_, &QTimer::timeout, this, [this] {
        if (vlc_->media()) libvlc_media_parse_stop(vlc_->media());
        handleParsed();
    });

    if (libvlc_media_player_t* mp = vlc_->player()) coordinator_->attachPlayer(mp);
    fontSize_ = VlcHandles::kDefaultFontSize;
}

MediaPlayer::~MediaPlayer() {
    playerTimer_.stop();
    parseTimer_.stop();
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

void MediaPlayer::announceNext(const FileRef& item) {
    if (!item) return;
    if (MediaPlayerDelegate* delegate = liveDelegate()) delegate->playItem(item);
    emit playItemRequested(item);
}

void MediaPlayer::loadCurrentItem() {
    // Stopping joins the old media's input thread, so its last events are posted before the
    // generation moves on: they arrive stale and are dropped.
    if (libvlc_media_player_t* mp = vlc_->player()) libvlc_media_player_stop(mp);
    coordinator_->detachMedia();
    const quint64 generation = coordinator_->beginMedia();
    currentSubTitleFile_.reset();
    // A new media starts from nothing; its own events tell what it does.
    state_ = State::nothingSpecial;
    itemGaveStream_ = false;
    parseTimer_.stop();
    parsing_ = false;
    playWhenParsed_ = false;
    positionWhenParsed_.reset();

    const FileRef item = queue_.current();
    libvlc_media_t* media = vlc_->replaceMedia(item ? item->url() : QUrl());
    if (!media) return;

    // The container's metadata and tracks are known before playback starts, read by libVLC's
    // preparser while the GUI goes on; its end comes back as an event of this generation.
    parsing_ = true;
    coordinator_->attachMedia(media, generation);
    if (libvlc_media_parse_with_options(media, libvlc_media_parse_local, kParseTimeoutMs) != 0) {
        handleParsed();
        return;
    }
    parseTimer_.start();
}

void MediaPlayer::handleParsed() {
    if (!parsing_) return;
    parsing_ = false;
    parseTimer_.stop();
    coordinator_->detachMedia();
    vlc_->exposeParsedPicture();
    libvlc_media_player_t* mp = vlc_->player();
    if (!mp || !playWhenParsed_) return;
    playWhenParsed_ = false;
    libvlc_media_player_play(mp);
    if (positionWhenParsed_) libvlc_media_player_set_position(mp, *positionWhenParsed_);
    positionWhenParsed_.reset();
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
    } else if (state == State::ended && !itemGaveStream_ && position() <= 0) {
        // libVLC ends some files it cannot read (random bytes) as if it had played them:
        // without a single track, time or step forward, that is a failure, and is said as one.
        state = State::error;
    }
    state_ = state;
    vlc_->sink()->setHoldingStill(state == State::paused);
    evaluateStatus();
    if (state == State::error) {
        emit playbackFailed(currentPlayItem());
    }
}

void MediaPlayer::handleTimeChanged() {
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

void MediaPlayer::evaluateStatus() {
    const PlayerStatus status = statusFor(state_, timeIsUpdate_);
    if (MediaPlayerDelegate* delegate = liveDelegate()) delegate->statusChanged(status);
    emit statusChanged(status);

    // libVLC often stops short of the end mark when a file ends (0.98 on a ten-second
    // clip): the ended state is the end, whatever the position says.
    announceNext(queue_.observe(state_ == State::ended ? 1.0 : double(position())));
}

// Transport -------------------------------------------------------------------------------

bool MediaPlayer::isPlaying() const {
    return vlc_->player() && libvlc_media_player_is_playing(vlc_->player());
}

void MediaPlayer::play() {
    if (parsing_) {
        playWhenParsed_ = true;
    } else if (vlc_->player()) {
        libvlc_media_player_play(vlc_->player());
    }
}

void MediaPlayer::pause() {
    playWhenParsed_ = false;
    if (vlc_->player()) libvlc_media_player_set_pause(vlc_->player(), 1);
}

void MediaPlayer::stop() {
    playWhenParsed_ = false;
    positionWhenParsed_.reset();
    if (vlc_->player()) libvlc_media_player_stop(vlc_->player());
}

float MediaPlayer::position() const {
    return vlc_->player() ? libvlc_media_player_get_position(vlc_->player()) : -1.0f;
}

void MediaPlayer::setPosition(float position) {
    if (parsing_) {
        positionWhenParsed_ = position;
    } else if (vlc_->player()) {
        vlc_->sink()->expectChange();
        libvlc_media_player_set_position(vlc_->player(), position);
    }
}

qint64 MediaPlayer::time() const {
    return vlc_->player() ? qint64(libvlc_media_player_get_time(vlc_->player())) : -1;
}

double MediaPlayer::length() const {
    libvlc_time_t milliseconds = vlc_->media() ? libvlc_media_get_duration(vlc_->media()) : -1;
    if (milliseconds <= 0 && vlc_->media() && vlc_->player())
        milliseconds = libvlc_media_player_get_length(vlc_->player());
    return milliseconds > 0 ? double(milliseconds) / 1000.0 : 0.0;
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

bool MediaPlayer::addSubtitleSlave(const QUrl& url) {
    if (!vlc_->player()) return false;
    const QByteArray uri = url.toString(QUrl::FullyEncoded).toUtf8();
    vlc_->sink()->expectChange();
    return libvlc_media_player_add_slave(vlc_->player(), libvlc_media_slave_type_subtitle, uri.constData(),
                                         true) == 0;
}
