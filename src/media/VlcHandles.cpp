#include "media/VlcHandles.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

#include "files/LocalPath.h"
#include "media/VideoFrameSink.h"

namespace {

QStringList& extraArguments() {
    static QStringList arguments;
    return arguments;
}

// One libVLC instance for the process while any engine lives: making one loads the
// plugin cache, which is slow.
std::shared_ptr<libvlc_instance_t> sharedInstance() {
    static std::weak_ptr<libvlc_instance_t> cached;
    if (std::shared_ptr<libvlc_instance_t> instance = cached.lock()) return instance;

    // Options every engine needs: no title drawn into the picture, no hardware decoding (its
    // surfaces would have to come back to memory for our own video surface anyway), no
    // console chatter, and the subtitle size the engine reports as its fontSize.
    QStringList arguments{QStringLiteral("--no-video-title-show"), QStringLiteral("--quiet"),
                          QStringLiteral("--avcodec-hw=none"),
                          QStringLiteral("--freetype-rel-fontsize=%1").arg(VlcHandles::kDefaultFontSize)};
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
    std::shared_ptr<libvlc_instance_t> instance(raw, libvlc_release);
    cached = instance;
    return instance;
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

std::vector<VlcHandles::Track> tracksOf(libvlc_track_description_t* list) {
    std::vector<VlcHandles::Track> tracks;
    for (auto* entry = list; entry; entry = entry->p_next) {
        tracks.push_back({entry->i_id, entry->psz_name
                                           ? QString::fromUtf8(entry->psz_name)
                                           : QCoreApplication::translate("MediaPlayer", "未知名称")});
    }
    if (list) libvlc_track_description_list_release(list);
    return tracks;
}

}  // namespace

VlcHandles::VlcHandles() : instance_(sharedInstance()), sink_(std::make_shared<VideoFrameSink>()) {
    if (!instance_) return;
    player_.reset(libvlc_media_player_new(instance_.get()));
    if (!player_) return;
    libvlc_video_set_callbacks(player_.get(), videoLock, videoUnlock, videoDisplay, sink_.get());
    libvlc_video_set_format_callbacks(player_.get(), videoSetup, videoCleanup);
}

VlcHandles::~VlcHandles() {
    if (media_) libvlc_media_parse_stop(media_.get());
}

void VlcHandles::setInstanceArguments(const QStringList& arguments) {
    extraArguments() = arguments;
}

QStringList VlcHandles::instanceArguments() {
    return extraArguments();
}

libvlc_media_t* VlcHandles::replaceMedia(const QUrl& url) {
    // The preparser works through one media at a time: an abandoned parse would hold up the
    // next one until its timeout.
    if (media_) libvlc_media_parse_stop(media_.get());
    decltype(media_) media;
    if (!url.isEmpty() && instance_) {
        if (url.isLocalFile()) {
            // The path's own bytes: a name that is not UTF-8 opens too.
            media.reset(libvlc_media_new_path(instance_.get(), LocalPath::toNative(url).constData()));
        } else {
            media.reset(libvlc_media_new_location(instance_.get(),
                                                  url.toString(QUrl::FullyEncoded).toUtf8().constData()));
        }
    }
    if (player_) libvlc_media_player_set_media(player_.get(), media.get());
    media_ = std::move(media);
    sink_->setExpectedPicture(QSize(), 1.0);
    return media_.get();
}

void VlcHandles::exposeParsedPicture() {
    if (!media_) return;
    const MediaTracks tracks(media_.get());
    for (unsigned i = 0; i < tracks.count; ++i) {
        const libvlc_media_track_t* track = tracks.list[i];
        if (track->i_type != libvlc_track_video || !track->video) continue;
        const libvlc_video_track_t* video = track->video;
        const double pixelAspect =
            video->i_sar_num && video->i_sar_den ? double(video->i_sar_num) / double(video->i_sar_den) : 1.0;
        sink_->setExpectedPicture(QSize(int(video->i_width), int(video->i_height)), pixelAspect);
        return;
    }
}

std::vector<VlcHandles::Track> VlcHandles::audioTracks() const {
    return tracksOf(player_ ? libvlc_audio_get_track_description(player_.get()) : nullptr);
}

std::vector<VlcHandles::Track> VlcHandles::subtitleTracks() const {
    return tracksOf(player_ ? libvlc_video_get_spu_description(player_.get()) : nullptr);
}
