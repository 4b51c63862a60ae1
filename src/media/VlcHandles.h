#pragma once

#include <vlc/vlc.h>

#include <QString>
#include <QStringList>
#include <QUrl>
#include <atomic>
#include <memory>
#include <vector>

#include "files/File.h"
#include "media/vlc/PictureHandOff.h"

class FileMediaSource;
class VideoFrameSink;

// Every libVLC handle one engine owns, each in an RAII owner: the shared instance, the player
// drawing into the frame sink, and the media it holds. Event callbacks on these handles are
// the engine's event bridge's; they must be detached before this goes. Private to the media
// folder: the rest of the program sees no libVLC type.
class VlcHandles {
public:
    // One entry of a libVLC track list: the track's id and its name for a menu.
    struct Track {
        int id;
        QString name;
    };

    // libVLC 3 sets the text renderer's size per instance: the picture height divided by it.
    static constexpr int kDefaultFontSize = 20;

    VlcHandles();
    ~VlcHandles();
    VlcHandles(const VlcHandles&) = delete;
    VlcHandles& operator=(const VlcHandles&) = delete;

    // libVLC options added to ours for every instance made after the call.
    static void setInstanceArguments(const QStringList& arguments);
    static QStringList instanceArguments();

    // Null when libVLC could not start.
    libvlc_instance_t* instance() const { return instance_.get(); }
    libvlc_media_player_t* player() const { return player_.get(); }
    libvlc_media_t* media() const { return media_.get(); }
    const std::shared_ptr<VideoFrameSink>& sink() const { return sink_; }

    // Hands the player a new media for the URL (none for an empty URL), to start at the given
    // second, and releases the old one. Call with the player stopped.
    libvlc_media_t* replaceMedia(const QUrl& url, double startSeconds = 0);
    // The same for a file: by its play address, or read through the File where it has none.
    libvlc_media_t* replaceMedia(const FileRef& file, double startSeconds = 0);
    // GUI thread: tells the frame sink the picture the playing video track names, once it
    // names one; says whether it did.
    bool exposeMediaPicture();

    // Any thread: the frame threads the video decoders opened from now on use (0: the player's
    // choice, see media/vlc/DecoderThreads.h).
    void setDecoderThreads(int threads) { decoderThreads_.store(threads); }
    int decoderThreads() const { return decoderThreads_.load(); }

    // The player's track lists as libVLC gives them ("off" first).
    std::vector<Track> audioTracks() const;
    std::vector<Track> subtitleTracks() const;

private:
    libvlc_media_t* setMedia(libvlc_media_t* made, std::unique_ptr<FileMediaSource> source,
                             double startSeconds);

    // libVLC's video output thread, as it sets the video format up.
    static unsigned videoSetup(void** opaque, char* chroma, unsigned* width, unsigned* height,
                               unsigned* pitches, unsigned* lines);

    template <class T, void (*Free)(T*)>
    struct Releaser {
        void operator()(T* handle) const {
            if (handle) Free(handle);
        }
    };

    // Member order is release order reversed: the media before the player, the player (and
    // so every video callback and every read of a File) before the source it reads and the
    // frame sink, all before the instance.
    std::shared_ptr<libvlc_instance_t> instance_;
    std::shared_ptr<VideoFrameSink> sink_;
    // What the player's own video output hands its pictures to: kept past the player.
    tovalu_hand_off handOff_{};
    // What the player's media reads through, when it reads a File: kept past the player, which
    // may read until it is released.
    std::unique_ptr<FileMediaSource> source_;
    std::unique_ptr<libvlc_media_player_t, Releaser<libvlc_media_player_t, libvlc_media_player_release>>
        player_;
    std::unique_ptr<libvlc_media_t, Releaser<libvlc_media_t, libvlc_media_release>> media_;
    // The media for the video callbacks: replaced only while the player is stopped, when no
    // video output is being set up.
    std::atomic<libvlc_media_t*> videoMedia_{nullptr};
    // Read by libVLC's input thread as it opens a decoder.
    std::atomic<int> decoderThreads_{0};
};
