#include "media/VideoFrameSink.h"

#include <QMetaObject>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {

// libVLC asks for 32-byte aligned pitches and line counts for its SIMD code; swscale's
// converters like the same.
constexpr unsigned kAlign = 32;
// Pictures libVLC may hold at once, and the most we ever keep: those, plus the last one
// converted (to spot repeats) and one spare.
constexpr unsigned kPoolCount = 3;
constexpr size_t kMaxPictures = kPoolCount + 2;
// RGB frames (8 MB each at 1080p, 33 MB at 2160p): the one on screen and the one being
// converted, which is the newest finished until the GUI takes it. A picture that comes before
// the GUI took the one before is converted over it, as the newer one would replace it anyway.
constexpr size_t kMaxFrames = 2;

// The most a decoder pads a picture by, in each direction: alignment to 32 and a few lines
// for its filters. A larger difference means the size belongs to another picture.
constexpr int kMaxPadding = 64;

bool fitsWithinPadding(QSize visible, QSize decoded) {
    return !visible.isEmpty() && visible.width() <= decoded.width() && visible.height() <= decoded.height() &&
           decoded.width() - visible.width() < kMaxPadding &&
           decoded.height() - visible.height() < kMaxPadding;
}

unsigned alignUp(unsigned value) {
    return (value + kAlign - 1) / kAlign * kAlign;
}

// swscale's converters write whole blocks of pixels (up to 16 at a time), past a row's last
// pixel: harmless inside a picture, where the next row is written after it, but past the end
// of the buffer on its last row. Every buffer swscale writes gets a row and this much more.
constexpr size_t kConvertSlack = 128;

size_t convertedBytes(int pitch, int height) {
    return size_t(pitch) * size_t(height + 1) + kConvertSlack;
}

uchar* allocate(size_t bytes) {
    return static_cast<uchar*>(std::aligned_alloc(kAlign, (bytes + kAlign - 1) / kAlign * kAlign));
}

}  // namespace

// A YUV 4:2:0 picture as libVLC writes it: three planes in one block.
struct VideoFrameSink::Picture {
    explicit Picture(size_t bytes) : data(allocate(bytes)) {}
    ~Picture() { std::free(data); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    uchar* data;
    uchar* planes[3] = {};
    Role role = Role::free;
    quint64 sequence = 0;
};

// A converted picture, at the size it is shown.
struct VideoFrameSink::Frame {
    Frame(QSize size, int pitch)
        : data(allocate(convertedBytes(pitch, size.height()))), size(size), pitch(pitch) {}
    ~Frame() { std::free(data); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    uchar* data;
    QSize size;
    int pitch;
    Role role = Role::free;
};

VideoFrameSink::VideoFrameSink(QObject* parent) : QObject(parent) {}

VideoFrameSink::~VideoFrameSink() = default;

void VideoFrameSink::setMediaPicture(QSize visible, double pixelAspect) {
    std::lock_guard guard(mutex_);
    mediaSize_ = visible.isEmpty() ? QSize() : visible;
    pixelAspect_ = pixelAspect > 0 ? pixelAspect : 1.0;
}

void VideoFrameSink::setSurfaceSize(QSize devicePixels) {
    std::lock_guard guard(mutex_);
    surfaceSize_ = devicePixels;
}

void VideoFrameSink::setHoldingStill(bool still) {
    holdingStill_ = still;
}

void VideoFrameSink::expectChange() {
    changeExpected_ = true;
}

QSize VideoFrameSink::fitSize(QSize bounds, double aspect) {
    if (aspect <= 0 || bounds.isEmpty()) return bounds;
    int width = bounds.width();
    int height = int(std::lround(width / aspect));
    if (height > bounds.height()) {
        height = bounds.height();
        width = int(std::lround(height * aspect));
    }
    return QSize(width, height);
}

QSize VideoFrameSink::naturalSizeLocked() const {
    return fitsWithinPadding(mediaSize_, pictureSize_) ? mediaSize_ : pictureSize_;
}

double VideoFrameSink::displayAspectLocked() const {
    const QSize natural = naturalSizeLocked();
    if (natural.isEmpty()) return 0;
    return double(natural.width()) * pixelAspect_ / double(natural.height());
}

QSize VideoFrameSink::targetSizeLocked() const {
    if (!surfaceSize_.isValid() || surfaceSize_.isEmpty()) return naturalSizeLocked();
    const QSize fitted = fitSize(surfaceSize_, displayAspectLocked());
    // A surface too small to show anything still gets a picture to scale down.
    return fitted.width() >= 2 && fitted.height() >= 2 ? fitted : pictureSize_;
}

unsigned VideoFrameSink::setup(char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
                               unsigned* lines) {
    std::lock_guard guard(mutex_);
    if (*width == 0 || *height == 0) return 0;
    // Asking for the picture's own size keeps libVLC from scaling (see setMediaPicture).
    if (fitsWithinPadding(mediaSize_, QSize(int(*width), int(*height)))) {
        *width = unsigned(mediaSize_.width());
        *height = unsigned(mediaSize_.height());
    }
    // The decoder's own format: libVLC only copies it, and converts nothing when it shows a
    // paused picture again. 10-bit pictures (I0AL) are asked for as I420 too: libVLC's
    // converter then writes 8-bit planes straight into our buffer, which moves less memory
    // than taking the 10-bit planes (twice the bytes copied, then read again to narrow them
    // before swscale's fast conversion); measured, that costs a tenth more at 1080p.
    std::memcpy(chroma, "I420", 4);
    const unsigned chromaWidth = (*width + 1) / 2;
    const unsigned chromaHeight = (*height + 1) / 2;
    pitches_[0] = alignUp(*width);
    lines_[0] = alignUp(*height);
    for (int plane = 1; plane < 3; ++plane) {
        pitches_[plane] = alignUp(chromaWidth);
        lines_[plane] = alignUp(chromaHeight);
    }
    for (int plane = 0; plane < 3; ++plane) {
        pitches[plane] = pitches_[plane];
        lines[plane] = lines_[plane];
    }
    pictureSize_ = QSize(int(*width), int(*height));
    poolCount_ = kPoolCount;
    pictures_.clear();
    kept_ = nullptr;
    keptAs_ = QSize();
    // Old frames may still be on screen; the GUI keeps them alive until it lets go.
    frames_.clear();
    return poolCount_;
}

void VideoFrameSink::cleanup() {
    {
        std::lock_guard guard(mutex_);
        pictures_.clear();
        frames_.clear();
        kept_ = nullptr;
        keptAs_ = QSize();
        pictureSize_ = QSize();
    }
    QMetaObject::invokeMethod(
        this, [this] { emit cleared(); }, Qt::QueuedConnection);
}

VideoFrameSink::Picture* VideoFrameSink::findFreePictureLocked() {
    // libVLC holds at most poolCount_ pictures: one locked longer ago than that was dropped
    // without being shown (a late frame) and is ours again.
    size_t inFlight = 0;
    Picture* oldest = nullptr;
    for (auto& picture : pictures_) {
        if (picture->role == Role::writing || picture->role == Role::written) {
            ++inFlight;
            if (!oldest || picture->sequence < oldest->sequence) oldest = picture.get();
        }
    }
    if (oldest && inFlight >= poolCount_) oldest->role = Role::free;

    for (auto& picture : pictures_) {
        if (picture->role == Role::free) return picture.get();
    }
    if (pictures_.size() < kMaxPictures) {
        size_t bytes = 0;
        for (int plane = 0; plane < 3; ++plane) bytes += size_t(pitches_[plane]) * lines_[plane];
        auto picture = std::make_unique<Picture>(bytes);
        if (!picture->data) return nullptr;
        uchar* at = picture->data;
        for (int plane = 0; plane < 3; ++plane) {
            picture->planes[plane] = at;
            at += size_t(pitches_[plane]) * lines_[plane];
        }
        pictures_.push_back(std::move(picture));
        return pictures_.back().get();
    }
    // Nothing else free: give up the one kept for comparison; the next picture is then
    // taken as new.
    if (kept_) {
        Picture* picture = kept_;
        kept_ = nullptr;
        picture->role = Role::free;
        return picture;
    }
    return nullptr;
}

std::shared_ptr<VideoFrameSink::Frame> VideoFrameSink::findFreeFrameLocked(QSize size) {
    for (auto it = frames_.begin(); it != frames_.end(); ++it) {
        if ((*it)->role != Role::free) continue;
        if ((*it)->size == size) return *it;
        frames_.erase(it);  // of an old size: the GUI may still hold it, nobody else will
        break;
    }
    if (frames_.size() < kMaxFrames) {
        auto frame = std::make_shared<Frame>(size, int(alignUp(unsigned(size.width()) * 4)));
        if (!frame->data) return nullptr;
        frames_.push_back(frame);
        return frame;
    }
    // Nothing free: replace the newest finished frame that was never shown.
    for (auto& frame : frames_) {
        if (frame->role == Role::ready && frame->size == size) return frame;
    }
    return nullptr;
}

void* VideoFrameSink::lock(void** planes) {
    std::lock_guard guard(mutex_);
    Picture* picture = pitches_[0] ? findFreePictureLocked() : nullptr;
    if (!picture) {
        // Never happens with the bounds above; libVLC still needs somewhere to write.
        static thread_local std::vector<uchar> scratch;
        size_t offset = 0;
        for (int plane = 0; plane < 3; ++plane) offset += size_t(pitches_[plane]) * lines_[plane];
        scratch.resize(offset + kAlign);
        offset = 0;
        for (int plane = 0; plane < 3; ++plane) {
            planes[plane] = scratch.data() + offset;
            offset += size_t(pitches_[plane]) * lines_[plane];
        }
        return nullptr;
    }
    picture->role = Role::writing;
    picture->sequence = ++lockSequence_;
    for (int plane = 0; plane < 3; ++plane) planes[plane] = picture->planes[plane];
    return picture;
}

void VideoFrameSink::unlock(void* picture) {
    std::lock_guard guard(mutex_);
    for (auto& held : pictures_) {
        if (held.get() == picture && held->role == Role::writing) held->role = Role::written;
    }
}

bool VideoFrameSink::sameAsKeptLocked(const Picture& picture) const {
    if (!kept_) return false;
    // Rows in a coarse-to-fine order, light first: two different pictures differ somewhere in
    // a sample of rows, found before reading the still parts, so only equal pictures cost a
    // whole comparison.
    constexpr int kStride = 16;
    const int chromaWidth = (pictureSize_.width() + 1) / 2;
    const int chromaHeight = (pictureSize_.height() + 1) / 2;
    for (int first = 0; first < kStride; ++first) {
        for (int plane = 0; plane < 3; ++plane) {
            const int height = plane == 0 ? pictureSize_.height() : chromaHeight;
            const size_t rowBytes = size_t(plane == 0 ? pictureSize_.width() : chromaWidth);
            for (int y = first; y < height; y += kStride) {
                const size_t at = size_t(y) * pitches_[plane];
                if (std::memcmp(kept_->planes[plane] + at, picture.planes[plane] + at, rowBytes) != 0) {
                    return false;
                }
            }
        }
    }
    return true;
}

void VideoFrameSink::convert(Converters& with, const Picture& from, uchar* to, QSize size, int pitch) const {
    const uint8_t* source[4] = {from.planes[0], from.planes[1], from.planes[2], nullptr};
    int sourcePitches[4] = {int(pitches_[0]), int(pitches_[1]), int(pitches_[2]), 0};
    QSize sourceSize = pictureSize_;
    if (size != pictureSize_) {
        // Scaling and converting in one pass takes swscale's slow generic path (ten times
        // the two passes at 1920x1080 to 1881x1058): the planes are scaled first, as planes.
        const int chromaWidth = (size.width() + 1) / 2;
        const int chromaHeight = (size.height() + 1) / 2;
        const int planePitches[3] = {int(alignUp(unsigned(size.width()))),
                                     int(alignUp(unsigned(chromaWidth))),
                                     int(alignUp(unsigned(chromaWidth)))};
        const size_t lumaBytes = size_t(planePitches[0]) * size_t(size.height());
        const size_t chromaBytes = size_t(planePitches[1]) * size_t(chromaHeight);
        with.scaled.resize(lumaBytes + 2 * chromaBytes + convertedBytes(planePitches[1], 0) + kAlign);
        uchar* base = with.scaled.data();
        base += (kAlign - reinterpret_cast<uintptr_t>(base) % kAlign) % kAlign;
        uint8_t* const planes[4] = {base, base + lumaBytes, base + lumaBytes + chromaBytes, nullptr};
        with.scaler = sws_getCachedContext(with.scaler, pictureSize_.width(), pictureSize_.height(),
                                           AV_PIX_FMT_YUV420P, size.width(), size.height(),
                                           AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!with.scaler) {
            std::memset(to, 0, size_t(pitch) * size_t(size.height()));
            return;
        }
        sws_scale(with.scaler, source, sourcePitches, 0, pictureSize_.height(), planes, planePitches);
        for (int plane = 0; plane < 3; ++plane) {
            source[plane] = planes[plane];
            sourcePitches[plane] = planePitches[plane];
        }
        sourceSize = size;
    }
    with.converter = sws_getCachedContext(with.converter, sourceSize.width(), sourceSize.height(),
                                          AV_PIX_FMT_YUV420P, size.width(), size.height(), AV_PIX_FMT_BGRA,
                                          SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!with.converter) {
        std::memset(to, 0, size_t(pitch) * size_t(size.height()));
        return;
    }
    uint8_t* const target[4] = {to, nullptr, nullptr, nullptr};
    const int targetPitches[4] = {pitch, 0, 0, 0};
    sws_scale(with.converter, source, sourcePitches, 0, sourceSize.height(), target, targetPitches);
}

VideoFrameSink::Converters::~Converters() {
    sws_freeContext(scaler);
    sws_freeContext(converter);
}

void VideoFrameSink::display(void* shown) {
    Picture* picture = nullptr;
    std::shared_ptr<Frame> frame;
    QSize target;
    {
        std::lock_guard guard(mutex_);
        for (auto& held : pictures_) {
            if (held.get() == shown && (held->role == Role::writing || held->role == Role::written)) {
                picture = held.get();
            }
        }
        if (!picture) return;
        target = targetSizeLocked();
        // libVLC shows the last picture again every 80 ms, paused too; a picture that did not
        // change is not worth converting or repainting, unless the surface changed size.
        const bool still = holdingStill_ && !changeExpected_ && kept_;
        if (target == keptAs_ && (still || sameAsKeptLocked(*picture))) {
            picture->role = Role::free;
            ++framesRepeated_;
            return;
        }
        frame = findFreeFrameLocked(target);
        if (!frame) {
            picture->role = Role::free;
            return;
        }
        picture->role = Role::converting;
        frame->role = Role::converting;
        changeExpected_ = false;
    }
    // Outside the lock: the GUI takes finished frames meanwhile. Only this thread converts
    // and only it hands pictures out, so neither buffer changes hands.
    convert(converters_, *picture, frame->data, target, frame->pitch);
    {
        std::lock_guard guard(mutex_);
        if (kept_ && kept_ != picture) kept_->role = Role::free;
        picture->role = Role::kept;
        kept_ = picture;
        keptAs_ = target;
        for (auto& other : frames_) {
            if (other->role == Role::ready) other->role = Role::free;  // replaced before the GUI took it
        }
        frame->role = Role::ready;
    }
    ++framesDisplayed_;
    postFrameReady();
}

void VideoFrameSink::postFrameReady() {
    if (updatePosted_.exchange(true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            updatePosted_ = false;
            emit frameReady();
        },
        Qt::QueuedConnection);
}

QImage VideoFrameSink::takeNewestFrame() {
    std::lock_guard guard(mutex_);
    std::shared_ptr<Frame> ready;
    std::shared_ptr<Frame> showing;
    for (auto& frame : frames_) {
        if (frame->role == Role::ready) ready = frame;
        if (frame->role == Role::showing) showing = frame;
    }
    if (ready) {
        if (showing) showing->role = Role::free;
        ready->role = Role::showing;
        showing = ready;
        ++framesTaken_;
    }
    if (!showing) return {};
    // The image keeps the buffer alive, even past a new setup of the video output.
    auto* keep = new std::shared_ptr<Frame>(showing);
    return QImage(
        showing->data, showing->size.width(), showing->size.height(), qsizetype(showing->pitch),
        QImage::Format_RGB32, [](void* info) { delete static_cast<std::shared_ptr<Frame>*>(info); }, keep);
}

QImage VideoFrameSink::grabFrame() {
    std::lock_guard guard(mutex_);
    if (!kept_ || pictureSize_.isEmpty()) return {};
    const QSize size = naturalSizeLocked();
    const int pitch = int(alignUp(unsigned(size.width()) * 4));
    std::vector<uchar> converted(convertedBytes(pitch, size.height()));
    Converters converters;
    convert(converters, *kept_, converted.data(), size, pitch);
    return QImage(converted.data(), size.width(), size.height(), pitch, QImage::Format_RGB32).copy();
}

double VideoFrameSink::displayAspect() const {
    std::lock_guard guard(mutex_);
    return displayAspectLocked();
}
