#include "media/MediaPlayer.h"

#include <vlc/vlc.h>

#include <QCoreApplication>
#include <QFile>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

#include "media/Coordinator.h"
#include "media/ExternalSubtitle.h"
#include "media/MediaPlayerDelegate.h"
#include "media/VideoFrameSink.h"

namespace {

// Options every engine needs: no title drawn into the picture, no hardware decoding (its
// surfaces would have to come back to memory for our own video surface anyway), no
// console chatter, and the subtitle size of the engine's fontSize.
constexpr int kDefaultFontSize = 20;

QStringList& extraArguments() {
    static QStringList arguments;
    return arguments;
}

template <class T, void (*Release)(T*)>
struct VlcRelease {
    void operator()(T* handle) const {
        if (handle) Release(handle);
    }
};

using InstanceRef = std::shared_ptr<libvlc_instance_t>;
using PlayerPtr =
    std::unique_ptr<libvlc_media_player_t, VlcRelease<libvlc_media_player_t, libvlc_media_player_release>>;
using MediaPtr = std::unique_ptr<libvlc_media_t, VlcRelease<libvlc_media_t, libvlc_media_release>>;
using TrackListPtr =
    std::unique_ptr<libvlc_track_description_t,
                    VlcRelease<libvlc_track_description_t, libvlc_track_description_list_release>>;

// One libVLC instance for the process while any engine lives: making one loads the
// plugin cache, which is slow.
InstanceRef sharedInstance() {
    static std::weak_ptr<libvlc_instance_t> cached;
    if (InstanceRef instance = cached.lock()) return instance;

    QStringList arguments{QStringLiteral("--no-video-title-show"), QStringLiteral("--quiet"),
                          QStringLiteral("--avcodec-hw=none"),
                          QStringLiteral("--freetype-rel-fontsize=%1").arg(kDefaultFontSize)};
    arguments += extraArguments();
    std::vector<QByteArray> storage;
    std::vector<const char*> argv;
    for (const QString& argument : arguments) storage.push_back(argument.toUtf8());
    for (const QByteArray& bytes : storage) argv.push_back(bytes.constData());
    libvlc_instance_t* raw = libvlc_new(int(argv.size()), argv.data());
    if (!raw) {
        std::fprintf(stderr, "libVLC could not start: %s\n",
                     libvlc_errmsg() ? libvlc_errmsg() : "unknown error");
        return {};
    }
    InstanceRef instance(raw, libvlc_release);
    cached = instance;
    return instance;
}

// An event callback attached for as long as this object lives. Detaching waits for a
// callback that is running, so the receiver may go right after.
class EventAttachment {
public:
    EventAttachment(libvlc_event_manager_t* manager, libvlc_event_type_t type, libvlc_callback_t callback,
                    void* data)
        : manager_(manager), type_(type), callback_(callback), data_(data) {
        attached_ = libvlc_event_attach(manager_, type_, callback_, data_) == 0;
    }
    ~EventAttachment() {
        if (attached_) libvlc_event_detach(manager_, type_, callback_, data_);
    }
    EventAttachment(const EventAttachment&) = delete;
    EventAttachment& operator=(const EventAttachment&) = delete;

private:
    libvlc_event_manager_t* manager_;
    libvlc_event_type_t type_;
    libvlc_callback_t callback_;
    void* data_;
    bool attached_ = false;
};

// libVLC threads: only hand the event on.
void onPlayerEvent(const libvlc_event_t* event, void* data) {
    auto* coordinator = static_cast<Coordinator*>(data);
    using State = MediaPlayer::State;
    switch (event->type) {
        case libvlc_MediaPlayerTimeChanged:
            coordinator->post(Coordinator::Event::timeChanged);
            return;
        case libvlc_MediaPlayerOpening:
            coordinator->post(Coordinator::Event::state, State::opening);
            return;
        case libvlc_MediaPlayerBuffering:
            coordinator->post(Coordinator::Event::state, State::buffering);
            return;
        case libvlc_MediaPlayerPlaying:
            coordinator->post(Coordinator::Event::state, State::playing);
            return;
        case libvlc_MediaPlayerPaused:
            coordinator->post(Coordinator::Event::state, State::paused);
            return;
        case libvlc_MediaPlayerStopped:
            coordinator->post(Coordinator::Event::state, State::stopped);
            return;
        case libvlc_MediaPlayerEndReached:
            coordinator->post(Coordinator::Event::state, State::ended);
            return;
        case libvlc_MediaPlayerEncounteredError:
            coordinator->post(Coordinator::Event::state, State::error);
            return;
        case libvlc_MediaPlayerESAdded:
            coordinator->post(Coordinator::Event::state, State::esAdded);
            return;
        default:
            return;
    }
}

// The video callbacks: libVLC's decoder thread writes into the sink's buffers.
unsigned videoSetup(void** opaque, char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
                    unsigned* lines) {
    return static_cast<VideoFrameSink*>(*opaque)->setup(chroma, width, height, pitches, lines);
}
void videoCleanup(void* opaque) {
    static_cast<VideoFrameSink*>(opaque)->cleanup();
}
void* videoLock(void* opaque, void** planes) {
    return static_cast<VideoFrameSink*>(opaque)->lock(planes);
}
void videoUnlock(void* opaque, void* picture, void* const*) {
    static_cast<VideoFrameSink*>(opaque)->unlock(picture);
}
void videoDisplay(void* opaque, void* picture) {
    static_cast<VideoFrameSink*>(opaque)->display(picture);
}

// Waits, bounded, for libVLC's local parse of a media: the container's metadata and
// tracks are then known before playback starts.
void parseBounded(libvlc_media_t* media) {
    struct Wait {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
    } wait;
    auto onParsed = [](const libvlc_event_t* event, void* data) {
        if (event->u.media_parsed_changed.new_status == 0) return;
        auto* w = static_cast<Wait*>(data);
        std::lock_guard guard(w->mutex);
        w->finished = true;
        w->done.notify_all();
    };
    {
        EventAttachment attachment(libvlc_media_event_manager(media), libvlc_MediaParsedChanged, onParsed,
                                   &wait);
        if (libvlc_media_parse_with_options(media, libvlc_media_parse_local, MediaPlayer::kParseTimeoutMs) !=
            0) {
            return;
        }
        std::unique_lock lock(wait.mutex);
        // libVLC ends the parse itself at its timeout; the extra second covers a preparser
        // that is still busy with an earlier media.
        const bool finished =
            wait.done.wait_for(lock, std::chrono::milliseconds(MediaPlayer::kParseTimeoutMs + 1000),
                               [&] { return wait.finished; });
        lock.unlock();
        if (!finished) libvlc_media_parse_stop(media);
    }
}

// The elementary streams a parse found.
struct MediaTracks {
    explicit MediaTracks(libvlc_media_t* media) : count(libvlc_media_tracks_get(media, &list)) {}
    ~MediaTracks() {
        if (list) libvlc_media_tracks_release(list, count);
    }
    MediaTracks(const MediaTracks&) = delete;
    MediaTracks& operator=(const MediaTracks&) = delete;

    libvlc_media_track_t** list = nullptr;
    unsigned count;
};

QString trackName(const char* name) {
    if (name) return QString::fromUtf8(name);
    return QCoreApplication::translate("MediaPlayer", "未知名称");
}

// The position-th entry of a libVLC track list, or none.
std::optional<std::pair<int, QString>> trackAt(libvlc_track_description_t* list, int at) {
    if (at < 0) return std::nullopt;
    int i = 0;
    for (auto* entry = list; entry; entry = entry->p_next, ++i) {
        if (i == at) return std::make_pair(entry->i_id, trackName(entry->psz_name));
    }
    return std::nullopt;
}

int trackCount(libvlc_track_description_t* list) {
    int count = 0;
    for (auto* entry = list; entry; entry = entry->p_next) ++count;
    return count;
}

int trackPosition(libvlc_track_description_t* list, int id) {
    int i = 0;
    for (auto* entry = list; entry; entry = entry->p_next, ++i) {
        if (entry->i_id == id) return i;
    }
    return -1;
}

}  // namespace

// Member order is release order reversed: events are detached before the player goes,
// the player (and so every video callback) before the frame sink.
struct MediaPlayer::Vlc {
    InstanceRef instance;
    std::shared_ptr<VideoFrameSink> sink = std::make_shared<VideoFrameSink>();
    MediaPtr media;
    PlayerPtr player;
    std::vector<std::unique_ptr<EventAttachment>> events;

    libvlc_media_player_t* mp() const { return player.get(); }

    TrackListPtr audioTracks() const {
        return TrackListPtr(player ? libvlc_audio_get_track_description(player.get()) : nullptr);
    }
    TrackListPtr subtitleTracks() const {
        return TrackListPtr(player ? libvlc_video_get_spu_description(player.get()) : nullptr);
    }
};

MediaPlayer::MediaPlayer(QObject* parent)
    : QObject(parent), vlc_(std::make_unique<Vlc>()), coordinator_(std::make_unique<Coordinator>(this)) {
    playerTimer_.setSingleShot(true);
    playerTimer_.setInterval(1000);
    connect(&playerTimer_, &QTimer::timeout, this, &MediaPlayer::onStallTimeout);

    vlc_->instance = sharedInstance();
    if (vlc_->instance) vlc_->player.reset(libvlc_media_player_new(vlc_->instance.get()));
    if (libvlc_media_player_t* mp = vlc_->mp()) {
        libvlc_video_set_callbacks(mp, videoLock, videoUnlock, videoDisplay, vlc_->sink.get());
        libvlc_video_set_format_callbacks(mp, videoSetup, videoCleanup);
        libvlc_event_manager_t* manager = libvlc_media_player_event_manager(mp);
        for (libvlc_event_type_t type :
             {libvlc_MediaPlayerOpening, libvlc_MediaPlayerBuffering, libvlc_MediaPlayerPlaying,
              libvlc_MediaPlayerPaused, libvlc_MediaPlayerStopped, libvlc_MediaPlayerEndReached,
              libvlc_MediaPlayerEncounteredError, libvlc_MediaPlayerESAdded, libvlc_MediaPlayerTimeChanged}) {
            vlc_->events.push_back(
                std::make_unique<EventAttachment>(manager, type, onPlayerEvent, coordinator_.get()));
        }
    }
    // libVLC 3 sets the text renderer's size per instance, which the engine was made with.
    fontSize_ = kDefaultFontSize;
}

MediaPlayer::~MediaPlayer() {
    playerTimer_.stop();
    if (vlc_->player) libvlc_media_player_stop(vlc_->player.get());
    std::fputs("player deinit\n", stderr);
    vlc_->events.clear();
    vlc_->player.reset();
    vlc_->media.reset();
    coordinator_.reset();
}

void MediaPlayer::setInstanceArguments(const QStringList& arguments) {
    extraArguments() = arguments;
}

QStringList MediaPlayer::instanceArguments() {
    return extraArguments();
}

std::shared_ptr<VideoFrameSink> MediaPlayer::frameSink() const {
    return vlc_->sink;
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

namespace {
bool sameUrl(const FileRef& a, const FileRef& b) {
    return a && b && a->url() == b->url();
}
}  // namespace

void MediaPlayer::play(const FileRef& item) {
    if (!item) return;
    add(item);
    currentPlayItem_ = item;
    loadCurrentItem();
    play();
}

void MediaPlayer::add(const FileRef& item) {
    if (!item) return;
    for (const FileRef& entry : playList_) {
        if (sameUrl(entry, item)) return;
    }
    playList_.push_back(item);
    notifyPlayListChanged();
}

void MediaPlayer::remove(const FileRef& item) {
    if (!item) return;
    std::erase_if(playList_, [&](const FileRef& entry) { return sameUrl(entry, item); });
    notifyPlayListChanged();
}

void MediaPlayer::notifyPlayListChanged() {
    if (MediaPlayerDelegate* delegate = liveDelegate()) delegate->playListChanged();
    emit playListChanged();
}

FileRef MediaPlayer::nextItem(bool wrap) const {
    if (playList_.empty() || !currentPlayItem_) return nullptr;
    for (size_t i = 0; i < playList_.size(); ++i) {
        if (!sameUrl(playList_[i], currentPlayItem_)) continue;
        if (i + 1 < playList_.size()) return playList_[i + 1];
        return wrap ? playList_.front() : nullptr;
    }
    return nullptr;
}

void MediaPlayer::itemDidEnd() {
    // Every evaluation past the end mark would run this again (the ended event, then the
    // stall timer a second later) and ask for the next item twice.
    if (endHandled_) return;
    endHandled_ = true;

    FileRef candidate;
    switch (playMode_) {
        case PlayMode::playOnce:
            return;
        case PlayMode::autoPlayNext:
            candidate = nextItem(false);
            break;
        case PlayMode::repeatCurrentItem:
            candidate = currentPlayItem_;
            break;
        case PlayMode::repeatList:
            candidate = nextItem(true);
            break;
    }
    if (!candidate) return;
    if (MediaPlayerDelegate* delegate = liveDelegate()) delegate->playItem(candidate);
    emit playItemRequested(candidate);
}

void MediaPlayer::loadCurrentItem() {
    libvlc_media_player_t* mp = vlc_->mp();
    if (mp) libvlc_media_player_stop(mp);
    currentSubTitleFile_.reset();
    // A new media starts from nothing; its own events tell what it does.
    state_ = State::nothingSpecial;
    endHandled_ = false;

    MediaPtr media;
    if (currentPlayItem_ && vlc_->instance) {
        const QUrl& url = currentPlayItem_->url();
        if (url.isLocalFile()) {
            media.reset(libvlc_media_new_path(vlc_->instance.get(),
                                              QFile::encodeName(url.toLocalFile()).constData()));
        } else {
            media.reset(libvlc_media_new_location(vlc_->instance.get(),
                                                  url.toString(QUrl::FullyEncoded).toUtf8().constData()));
        }
    }
    if (mp) libvlc_media_player_set_media(mp, media.get());
    vlc_->media = std::move(media);
    vlc_->sink->setExpectedPicture(QSize(), 1.0);
    if (!vlc_->media) return;

    parseBounded(vlc_->media.get());
    const MediaTracks tracks(vlc_->media.get());
    for (unsigned i = 0; i < tracks.count; ++i) {
        const libvlc_media_track_t* track = tracks.list[i];
        if (track->i_type != libvlc_track_video || !track->video) continue;
        const libvlc_video_track_t* video = track->video;
        const double pixelAspect =
            video->i_sar_num && video->i_sar_den ? double(video->i_sar_num) / double(video->i_sar_den) : 1.0;
        vlc_->sink->setExpectedPicture(QSize(int(video->i_width), int(video->i_height)), pixelAspect);
        break;
    }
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
    state_ = state;
    evaluateStatus();
}

void MediaPlayer::handleTimeChanged() {
    if (MediaPlayerDelegate* delegate = liveDelegate()) delegate->timeChanged();
    emit timeChanged();
    playerTimer_.start();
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
    const double progress = state_ == State::ended ? 1.0 : double(position());
    if (progress >= endFlagProgress) {
        itemDidEnd();
    } else if (state_ != State::ended) {
        endHandled_ = false;  // back before the end mark: the end may come again
    }
}

// Transport -------------------------------------------------------------------------------

bool MediaPlayer::isPlaying() const {
    return vlc_->mp() && libvlc_media_player_is_playing(vlc_->mp());
}

void MediaPlayer::play() {
    if (vlc_->mp()) libvlc_media_player_play(vlc_->mp());
}

void MediaPlayer::pause() {
    if (vlc_->mp()) libvlc_media_player_set_pause(vlc_->mp(), 1);
}

void MediaPlayer::stop() {
    if (vlc_->mp()) libvlc_media_player_stop(vlc_->mp());
}

float MediaPlayer::position() const {
    return vlc_->mp() ? libvlc_media_player_get_position(vlc_->mp()) : -1.0f;
}

void MediaPlayer::setPosition(float position) {
    if (vlc_->mp()) libvlc_media_player_set_position(vlc_->mp(), position);
}

qint64 MediaPlayer::time() const {
    return vlc_->mp() ? qint64(libvlc_media_player_get_time(vlc_->mp())) : -1;
}

double MediaPlayer::length() const {
    libvlc_time_t milliseconds = vlc_->media ? libvlc_media_get_duration(vlc_->media.get()) : -1;
    if (milliseconds <= 0 && vlc_->media && vlc_->mp())
        milliseconds = libvlc_media_player_get_length(vlc_->mp());
    return milliseconds > 0 ? double(milliseconds) / 1000.0 : 0.0;
}

float MediaPlayer::rate() const {
    return vlc_->mp() ? libvlc_media_player_get_rate(vlc_->mp()) : 1.0f;
}

void MediaPlayer::setRate(float rate) {
    if (vlc_->mp()) libvlc_media_player_set_rate(vlc_->mp(), rate);
}

int MediaPlayer::volume() const {
    const int volume = vlc_->mp() ? libvlc_audio_get_volume(vlc_->mp()) : -1;
    return volume < 0 ? 0 : volume;
}

void MediaPlayer::setVolume(int volume) {
    if (vlc_->mp()) libvlc_audio_set_volume(vlc_->mp(), volume);
}

// Tracks ----------------------------------------------------------------------------------

int MediaPlayer::audioTrackCount() const {
    return trackCount(vlc_->audioTracks().get());
}

std::optional<AudioChannel> MediaPlayer::audioChannel(int at) const {
    TrackListPtr list = vlc_->audioTracks();
    if (auto track = trackAt(list.get(), at)) return AudioChannel{track->first, track->second};
    return std::nullopt;
}

std::optional<AudioChannel> MediaPlayer::currentAudioChannel() const {
    if (!vlc_->mp()) return std::nullopt;
    const int id = libvlc_audio_get_track(vlc_->mp());
    TrackListPtr list = vlc_->audioTracks();
    if (auto track = trackAt(list.get(), trackPosition(list.get(), id))) {
        return AudioChannel{track->first, track->second};
    }
    return std::nullopt;
}

void MediaPlayer::setCurrentAudioChannel(const AudioChannel& channel) {
    if (vlc_->mp()) libvlc_audio_set_track(vlc_->mp(), channel.index);
}

int MediaPlayer::subtitleTrackCount() const {
    return trackCount(vlc_->subtitleTracks().get());
}

std::optional<Subtitle> MediaPlayer::subtitle(int at) const {
    TrackListPtr list = vlc_->subtitleTracks();
    if (auto track = trackAt(list.get(), at)) return Subtitle(track->first, track->second);
    return std::nullopt;
}

SubtitleRef MediaPlayer::currentSubtitle() const {
    if (currentSubTitleFile_) return currentSubTitleFile_;
    if (!vlc_->mp()) return nullptr;
    const int id = libvlc_video_get_spu(vlc_->mp());
    TrackListPtr list = vlc_->subtitleTracks();
    if (auto track = trackAt(list.get(), trackPosition(list.get(), id))) {
        return std::make_shared<Subtitle>(track->first, track->second);
    }
    return nullptr;
}

void MediaPlayer::setCurrentSubTitleFile(const SubtitleRef& subtitle) {
    currentSubTitleFile_ = subtitle;
    if (currentSubTitleFile_) currentSubTitleFile_->load(*this);
}

void MediaPlayer::setCurrentSubtitleTrack(int index) {
    if (vlc_->mp()) libvlc_video_set_spu(vlc_->mp(), index);
}

bool MediaPlayer::addSubtitleSlave(const QUrl& url) {
    if (!vlc_->mp()) return false;
    const QByteArray uri = url.toString(QUrl::FullyEncoded).toUtf8();
    return libvlc_media_player_add_slave(vlc_->mp(), libvlc_media_slave_type_subtitle, uri.constData(),
                                         true) == 0;
}
