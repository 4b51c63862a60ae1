#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct SwsContext;

// Where libVLC's decoder thread leaves the pictures it renders and the GUI thread picks
// up the newest. libVLC hands over planar YUV (no chroma converter of its own runs); the
// picture is converted to RGB and scaled to the size it is shown at in one pass, on libVLC's
// thread, so the GUI only copies it to the screen. The buffers are ours: the decoder writes
// into one that nobody shows, and the newest finished one is handed over under the one lock
// there is. The decoder side never waits for the GUI; frames that come faster than the GUI
// paints replace each other, so only the newest is ever shown.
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

    // Decoder side (libVLC's video callbacks).
    unsigned setup(char* chroma, unsigned* width, unsigned* height, unsigned* pitches, unsigned* lines);
    void cleanup();
    void* lock(void** planes);
    void unlock(void* picture);
    void display(void* picture);

    // GUI thread: the newest finished frame, wrapping our buffer without a copy. The frame
    // stays untouched by the decoder until a newer one has been taken. Null before any.
    QImage takeNewestFrame();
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
    struct Picture;
    struct Frame;
    enum class Role { free, writing, written, converting, kept, ready, showing };

    Picture* findFreePictureLocked();
    std::shared_ptr<Frame> findFreeFrameLocked(QSize size);
    bool sameAsKeptLocked(const Picture& picture) const;
    QSize targetSizeLocked() const;
    // The media's visible size when it belongs to the buffers libVLC fills (it fits within
    // them, short of their padding); else the buffers' size.
    QSize naturalSizeLocked() const;
    double displayAspectLocked() const;
    // swscale's state for one thread's conversions.
    struct Converters {
        Converters() = default;
        ~Converters();
        Converters(const Converters&) = delete;
        Converters& operator=(const Converters&) = delete;
        SwsContext* scaler = nullptr;     // planes to the shown size
        SwsContext* converter = nullptr;  // planes to RGB
        std::vector<uchar> scaled;        // the scaled planes
    };
    void convert(Converters& with, const Picture& from, uchar* to, QSize size, int pitch) const;
    void postFrameReady();

    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Picture>> pictures_;
    std::vector<std::shared_ptr<Frame>> frames_;
    Picture* kept_ = nullptr;  // the last picture converted, to tell repeats from new pictures
    QSize keptAs_;             // the size it was converted to
    QSize pictureSize_;
    unsigned pitches_[3] = {};
    unsigned lines_[3] = {};
    unsigned poolCount_ = 0;
    quint64 lockSequence_ = 0;
    QSize mediaSize_;
    QSize surfaceSize_;
    double pixelAspect_ = 1.0;
    Converters converters_;  // decoder thread only
    std::atomic<bool> holdingStill_{false};
    std::atomic<bool> changeExpected_{false};
    std::atomic<bool> updatePosted_{false};
    std::atomic<quint64> framesDisplayed_{0};
    std::atomic<quint64> framesRepeated_{0};
    std::atomic<quint64> framesTaken_{0};
};
