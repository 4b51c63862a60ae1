#include "media/VlcHandles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <optional>

#include "files/LocalPath.h"
#include "media/FileMediaSource.h"
#include "media/VideoFrameSink.h"
#include "support/LogCategories.h"

namespace {

QStringList& extraArguments() {
    static QStringList arguments;
    return arguments;
}

// Where libVLC looks for the player's own video output, besides its own modules: read once, as
// the first instance starts.
void usePluginFolder() {
    const char* const folders[] = {
#ifdef TOVALU_VLC_PLUGIN_BUILD_DIR
        TOVALU_VLC_PLUGIN_BUILD_DIR,
#endif
        TOVALU_VLC_PLUGIN_INSTALL_DIR};
    for (const char* folder : folders) {
        if (!QFileInfo(QString::fromUtf8(folder) + QStringLiteral("/libtovalu_video_plugin.so")).isFile()) continue;
        QByteArray paths = qgetenv("VLC_PLUGIN_PATH");
        if (paths.split(':').contains(QByteArray(folder))) return;
        if (!paths.isEmpty()) paths += ':';
        qputenv("VLC_PLUGIN_PATH", paths + folder);
        return;
    }
}

// One libVLC instance for the process while any engine lives: making one loads the
// plugin cache, which is slow.
std::shared_ptr<libvlc_instance_t> sharedInstance() {
    static std::weak_ptr<libvlc_instance_t> cached;
    if (std::shared_ptr<libvlc_instance_t> instance = cached.lock()) return instance;

    // Options every engine needs: no title drawn into the picture, no hardware decoding (its
    // surfaces would have to come back to memory for our own video surface anyway), no
    // console chatter, and the subtitle size the engine reports as its fontSize. A snapshot
    // neither writes its file name into the picture nor shows a thumbnail of itself there:
    // the screen says where it went in its own way. Sound goes through soxr's resampler, which
    // passes the samples through untouched while no drift needs correcting (libsamplerate, the
    // default, filters every sample even at the same rate: a thirtieth of the player's CPU).
    QStringList arguments{QStringLiteral("--no-video-title-show"),
                          QStringLiteral("--audio-resampler=soxr,any"),
                          QStringLiteral("--quiet"),
                          QStringLiteral("--no-osd"),
                          QStringLiteral("--no-snapshot-preview"),
                          QStringLiteral("--avcodec-hw=none"),
                          QStringLiteral("--freetype-rel-fontsize=%1").arg(VlcHandles::kDefaultFontSize)};
    arguments += extraArguments();
    usePluginFolder();
    std::vector<QByteArray> storage;
    std::vector<const char*> argv;
    for (const QString& argument : arguments) storage.push_back(argument.toUtf8());
    for (const QByteArray& bytes : storage) argv.push_back(bytes.constData());
    libvlc_instance_t* raw = libvlc_new(int(argv.size()), argv.data());
    if (!raw) {
        qCCritical(lcMedia, "libVLC could not start: %s",
                   libvlc_errmsg() ? libvlc_errmsg() : "unknown error");
        return {};
    }
    std::shared_ptr<libvlc_instance_t> instance(raw, libvlc_release);
    cached = instance;
    return instance;
}

// The video callbacks: libVLC's decoder thread writes into the sink's buffers.
VideoFrameSink* sinkOf(void* opaque) {
    return static_cast<VlcHandles*>(opaque)->sink().get();
}
void videoCleanup(void* opaque) {
    sinkOf(opaque)->cleanup();
}
void* videoLock(void* opaque, void** planes) {
    return sinkOf(opaque)->lock(planes);
}
void videoUnlock(void* opaque, void* picture, void* const*) {
    sinkOf(opaque)->unlock(picture);
}
void videoDisplay(void* opaque, void* picture) {
    sinkOf(opaque)->display(picture);
}

// The player's own video output (see media/vlc): the same sink, fed without a copy.
void handOffStart(void* opaque, const char* chroma, unsigned sarNum, unsigned sarDen, int matrix, int fullRange) {
    VideoPicture::Colours colours;
    colours.named = matrix != TOVALU_COLOURS_UNKNOWN;
    if (matrix == TOVALU_COLOURS_BT709) colours.matrix = VideoPicture::Matrix::bt709;
    if (matrix == TOVALU_COLOURS_BT2020) colours.matrix = VideoPicture::Matrix::bt2020;
    colours.fullRange = fullRange != 0;
    sinkOf(opaque)->start(chroma, sarNum && sarDen ? double(sarNum) / double(sarDen) : 0.0, colours);
}
void handOffShow(void* opaque, void* handle, const unsigned char* const planes[3], const int pitches[3], int x,
                 int y, int width, int height) {
    sinkOf(opaque)->show(handle, tovalu_release_picture, planes, pitches, QRect(x, y, width, height));
}
void handOffStop(void* opaque) {
    sinkOf(opaque)->stop();
}
int handOffDecoderThreads(void* opaque) {
    return static_cast<VlcHandles*>(opaque)->decoderThreads();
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

// The visible size and pixel aspect of a video track, when the media names them: the
// selected one, else the first that names its size. The ids of the media's tracks and the
// player's selected id do not always agree (a transport stream's track is 0 in one and its
// PID in the other), so a selected id found nowhere counts as no choice.
struct TrackPicture {
    QSize size;
    double pixelAspect = 1.0;
};
std::optional<TrackPicture> videoPictureOf(libvlc_media_t* media, int selectedId) {
    if (!media) return std::nullopt;
    const MediaTracks tracks(media);
    std::optional<TrackPicture> first;
    for (unsigned i = 0; i < tracks.count; ++i) {
        const libvlc_media_track_t* track = tracks.list[i];
        if (track->i_type != libvlc_track_video || !track->video) continue;
        const libvlc_video_track_t* video = track->video;
        const bool selected = track->i_id == selectedId;
        if (video->i_width == 0 || video->i_height == 0) {
            // The chosen track does not know its size yet: nor does the picture.
            if (selected) return std::nullopt;
            continue;
        }
        const double pixelAspect =
            video->i_sar_num && video->i_sar_den ? double(video->i_sar_num) / double(video->i_sar_den) : 1.0;
        const TrackPicture picture{QSize(int(video->i_width), int(video->i_height)), pixelAspect};
        if (selected) return picture;
        if (!first) first = picture;
    }
    return first;
}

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
    libvlc_video_set_callbacks(player_.get(), videoLock, videoUnlock, videoDisplay, this);
    libvlc_video_set_format_callbacks(player_.get(), videoSetup, videoCleanup);
    // Our own output first, where libVLC finds it; its memory output otherwise.
    handOff_ = {this, handOffStart, handOffShow, handOffStop, handOffDecoderThreads};
    if (tovalu_attach_hand_off(player_.get(), &handOff_) != 0) {
        qCWarning(lcMedia, "the player's own video output is not attached; pictures are copied");
    }
}

VlcHandles::~VlcHandles() = default;

unsigned VlcHandles::videoSetup(void** opaque, char* chroma, unsigned* width, unsigned* height,
                                unsigned* pitches, unsigned* lines) {
    auto* handles = static_cast<VlcHandles*>(*opaque);
    // The track's size is read here, as the output is set up, because only the track knows
    // which part of the decoder's buffer is picture. Reading a media's tracks takes nothing
    // but the media's own lock, which libVLC never holds while it waits for this thread (a
    // player call here could deadlock against a stop on the GUI thread).
    if (const auto picture = videoPictureOf(handles->videoMedia_.load(), -1)) {
        handles->sink_->setMediaPicture(picture->size, picture->pixelAspect);
    }
    return handles->sink_->setup(chroma, width, height, pitches, lines);
}

void VlcHandles::setInstanceArguments(const QStringList& arguments) {
    extraArguments() = arguments;
}

QStringList VlcHandles::instanceArguments() {
    return extraArguments();
}

libvlc_media_t* VlcHandles::replaceMedia(const QUrl& url, double startSeconds) {
    libvlc_media_t* made = nullptr;
    if (!url.isEmpty() && instance_) {
        if (url.isLocalFile()) {
            // The path's own bytes: a name that is not UTF-8 opens too.
            made = libvlc_media_new_path(instance_.get(), LocalPath::toNative(url).constData());
        } else {
            made = libvlc_media_new_location(instance_.get(),
                                             url.toString(QUrl::FullyEncoded).toUtf8().constData());
        }
    }
    return setMedia(made, nullptr, startSeconds);
}

libvlc_media_t* VlcHandles::replaceMedia(const FileRef& file, double startSeconds) {
    if (!file || !file->playAddress().isEmpty() || !instance_) {
        return replaceMedia(file ? file->playAddress() : QUrl(), startSeconds);
    }
    auto source = std::make_unique<FileMediaSource>(file);
    libvlc_media_t* made = source->makeMedia(instance_.get());
    return setMedia(made, std::move(source), startSeconds);
}

libvlc_media_t* VlcHandles::setMedia(libvlc_media_t* made, std::unique_ptr<FileMediaSource> source,
                                     double startSeconds) {
    decltype(media_) media(made);
    if (media && startSeconds > 0) {
        const QByteArray option = QStringLiteral(":start-time=%1").arg(startSeconds, 0, 'f', 3).toUtf8();
        libvlc_media_add_option(media.get(), option.constData());
    }
    // Setting the media ends the input of the one before, and so its last read of its source.
    if (player_) libvlc_media_player_set_media(player_.get(), media.get());
    media_ = std::move(media);
    source_ = std::move(source);
    videoMedia_ = media_.get();
    sink_->setMediaPicture(QSize(), 1.0);
    return media_.get();
}

bool VlcHandles::exposeMediaPicture() {
    if (!media_ || !player_) return false;
    const auto picture = videoPictureOf(media_.get(), libvlc_video_get_track(player_.get()));
    if (!picture) return false;
    sink_->setMediaPicture(picture->size, picture->pixelAspect);
    return true;
}

std::vector<VlcHandles::Track> VlcHandles::audioTracks() const {
    return tracksOf(player_ ? libvlc_audio_get_track_description(player_.get()) : nullptr);
}

std::vector<VlcHandles::Track> VlcHandles::subtitleTracks() const {
    return tracksOf(player_ ? libvlc_video_get_spu_description(player_.get()) : nullptr);
}
