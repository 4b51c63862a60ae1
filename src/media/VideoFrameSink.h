#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "media/VideoPicture.h"

// Where libVLC's video thread leaves the pictures it decodes and the GUI thread picks up the
// newest. Pictures are planar YUV 4:2:0, 8 or 10 bits, as the decoder wrote them: through the
// player's own video output the decoder's buffer itself, held until the screen is done with it;
// through libVLC's memory output (the fallback) a copy in a buffer of ours. A picture shown at
// its own size or larger goes to the GUI as it is (the GUI scales it up, see
// VideoPicture::scaleTo); one shown smaller is scaled down, as planes, on libVLC's thread. The
// GUI makes RGB only where it paints, straight into the window's image (see VideoPicture), so no
// RGB copy of a picture shown at its own size is kept. The newest finished picture is handed
// over under the one lock there is. The decoder side never waits for the GUI; pictures that
// come faster than the GUI paints replace each other, so only the newest is ever shown.
class VideoFrameSink final : public QObject {
    Q_OBJECT

public:
    explicit VideoFrameSink(QObject* parent = nullptr);
    ~VideoFrameSink() override;

    // Any thread: the picture's visible size and pixel aspect as the media's video track gives
    // them (an empty size: not known yet; a pixel aspect of 0 or less: square). The decoder
    // hands over buffers taller than the picture (1080 lines come as 1088 or 1090); asked for
    // the visible size, libVLC copies the picture without scaling it. A transport stream names
    // its picture only once it is decoding: its first buffers are then taken at the decoder's
    // size (libVLC fills them with the whole picture, stretched), and the picture is shown at
    // its own aspect from the moment the size is known.
    void setMediaPicture(QSize visible, double pixelAspect);
    // GUI thread: the surface's size in device pixels. Frames come fitted into it with the
    // picture's aspect kept (see fitSize); until one is given, at the picture's own size.
    // A paused picture follows within libVLC's redisplay period (80 ms).
    void setSurfaceSize(QSize devicePixels);
    // The largest size of that aspect (width / height) within bounds; bounds when the aspect
    // is unknown (0 or less).
    static QSize fitSize(QSize bounds, double aspect);
    // GUI thread: whether the player is paused. libVLC then shows its last picture again every
    // 80 ms; those are dropped unread, except the first new picture after expectChange()
    // (a seek, a subtitle change) or a resize.
    void setHoldingStill(bool still);
    void expectChange();

    // Decoder side, through the player's own video output: pictures held, not copied. start()
    // takes the decoder's chroma, pixel aspect (0 or less: square) and colours; show() takes one
    // reference to a picture, given back through release(handle) once the screen is done with
    // it, and the part of the planes that is picture.
    void start(const char* chroma, double pixelAspect, VideoPicture::Colours colours = {});
    void show(void* handle, void (*release)(void*), const uchar* const planes[3], const int pitches[3],
              QRect visible);
    void stop();

    // Decoder side through libVLC's memory output, which copies each picture into our buffers
    // (used where the player's own output cannot load).
    unsigned setup(char* chroma, unsigned* width, unsigned* height, unsigned* pitches, unsigned* lines);
    void cleanup();
    void* lock(void** planes);
    void unlock(void* picture);
    void display(void* picture);

    // GUI thread: the newest finished picture, its buffer itself. It stays untouched by the
    // decoder until a newer one has been taken. Null before any.
    VideoPicture takeNewestPicture();
    // A copy of the newest picture, at the picture's own size.
    QImage grabFrame();
    // Width over height of the picture as it should look (pixel aspect applied); 0 unknown.
    double displayAspect() const;
    // Frames the decoder finished so far, not counting those that repeated the newest.
    quint64 framesDisplayed() const { return framesDisplayed_.load(); }
    // Frames that repeated the newest one byte for byte (libVLC's redisplays of a paused
    // picture, held frames of the video), which were not handed to the GUI.
    quint64 framesRepeated() const { return framesRepeated_.load(); }
    // New frames the GUI has taken to paint: the pictures that reached the screen.
    quint64 framesTaken() const { return framesTaken_.load(); }

signals:
    // GUI thread, at most one pending at a time: a newer frame is there to paint.
    void frameReady();
    // GUI thread: the video output went away; there is no frame any more.
    void cleared();

private:
    struct Buffer;
    using BufferPtr = std::shared_ptr<Buffer>;

    // Shows a finished picture, or drops it as a repeat of the one shown.
    void present(BufferPtr picture);
    // The picture becomes the one the next is compared with, and `shown` (it, or it scaled to
    // `target`) the newest for the GUI.
    void finishLocked(const BufferPtr& picture, const BufferPtr& shown, QSize target);
    // Lets libVLC have back the held pictures nobody needs any more.
    void dropUnusedLocked();
    BufferPtr findFreePictureLocked();
    BufferPtr findFreeFrameLocked(QSize size);
    bool sameAsKeptLocked(const Buffer& picture) const;
    QSize targetSizeLocked() const;
    // The media's visible size when it belongs to the buffers libVLC fills (it fits within
    // them, short of their padding); else the buffers' size.
    QSize naturalSizeLocked() const;
    double displayAspectLocked() const;
    // A buffer of planes for a picture of that size, laid out as libVLC lays out its own.
    BufferPtr makeBufferLocked(QSize size) const;
    static BufferPtr makeBuffer(const unsigned pitches[3], const unsigned lines[3], QSize size, bool tenBit);
    static void scale(const Buffer& from, Buffer& to);
    void markReadyLocked(const BufferPtr& buffer);
    void postFrameReady();

    mutable std::mutex mutex_;
    std::vector<BufferPtr> pictures_;  // as libVLC writes them
    std::vector<BufferPtr> frames_;    // scaled to the shown size
    BufferPtr kept_;                   // the last picture shown, to tell repeats from new pictures
    QSize keptAs_;                     // the size it was shown at
    QSize pictureSize_;
    bool tenBit_ = false;
    VideoPicture::Colours colours_;
    unsigned pitches_[3] = {};
    unsigned lines_[3] = {};
    quint64 serial_ = 0;
    unsigned poolCount_ = 0;
    quint64 lockSequence_ = 0;
    QSize mediaSize_;
    QSize surfaceSize_;
    double pixelAspect_ = 1.0;
    std::atomic<bool> holdingStill_{false};
    std::atomic<bool> changeExpected_{false};
    std::atomic<bool> updatePosted_{false};
    std::atomic<quint64> framesDisplayed_{0};
    std::atomic<quint64> framesRepeated_{0};
    std::atomic<quint64> framesTaken_{0};
};
