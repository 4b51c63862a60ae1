#include "media/VideoFrameSink.h"

#include <QMetaObject>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <libyuv/convert.h>
#include <libyuv/scale.h>

namespace {

// libVLC asks for 32-byte aligned pitches and line counts for its SIMD code; libyuv's rows
// like the same.
constexpr unsigned kAlign = 32;
// Pictures libVLC may hold at once, and the most we ever keep: those, plus the newest shown
// (kept to spot repeats, and waiting for the GUI or on screen) and the one the GUI shows while
// a newer one waits.
constexpr unsigned kPoolCount = 3;
constexpr size_t kMaxPictures = kPoolCount + 2;
// Scaled pictures: the one on screen and the one being scaled, which is the newest finished
// until the GUI takes it. A picture that comes before the GUI took the one before is scaled
// over it, as the newer one would replace it anyway.
constexpr size_t kMaxFrames = 2;

// The most a decoder pads a picture by, in each direction: alignment to 32 and a few lines
// for its filters. A larger difference means the size belongs to another picture.
constexpr int kMaxPadding = 64;

bool fitsWithinPadding(QSize visible, QSize decoded) {
    return !visible.isEmpty() && visible.width() <= decoded.width() && visible.height() <= decoded.height() &&
           decoded.width() - visible.width() < kMaxPadding &&
           decoded.height() - visible.height() < kMaxPadding;
}

// Pictures shown larger than they are go to the screen as they are (see VideoPicture::scaleTo):
// planes of the shown size would cost more memory than the screen's RGB of the picture.
bool shownLarger(QSize picture, QSize shown) {
    return shown.width() > picture.width() && shown.height() > picture.height();
}

unsigned alignUp(unsigned value) {
    return (value + kAlign - 1) / kAlign * kAlign;
}

uchar* allocate(size_t bytes) {
    return static_cast<uchar*>(std::aligned_alloc(kAlign, (bytes + kAlign - 1) / kAlign * kAlign));
}

}  // namespace

// YUV 4:2:0 planes in one block: a picture as libVLC writes it, or one scaled to the shown
// size. Who holds it is a set of flags; with none, it is free.
struct VideoFrameSink::Buffer {
    explicit Buffer(size_t bytes) : data(allocate(bytes)) {}
    // One of libVLC's pictures, held.
    Buffer(void* handle, void (*release)(void*)) : data(nullptr), handle(handle), release(release) {}
    ~Buffer() {
        if (release) release(handle);
        std::free(data);
    }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    bool isFree() const { return !withVlc && !working && !kept && !ready && !showing; }
    VideoPicture::Planes planes() const {
        VideoPicture::Planes out;
        for (int plane = 0; plane < 3; ++plane) {
            out.data[plane] = at[plane];
            out.pitches[plane] = pitches[plane];
        }
        out.tenBit = tenBit;
        out.colours = colours;
        return out;
    }

    uchar* data;
    void* handle = nullptr;
    void (*release)(void*) = nullptr;
    uchar* at[3] = {};
    int pitches[3] = {};
    QSize size;
    bool tenBit = false;
    VideoPicture::Colours colours;
    quint64 sequence = 0;  // when libVLC took it
    quint64 serial = 0;    // when it was last made ready
    bool withVlc = false;  // libVLC writes it or holds it until it is displayed
    bool working = false;  // being scaled from, or into
    bool kept = false;     // the newest picture shown, compared with the next
    bool ready = false;    // the newest finished, not yet taken by the GUI
    bool showing = false;  // the GUI's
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
    // The decoder's own format, so that libVLC only copies it and converts nothing: 4:2:0 in 8
    // bits, or in 10 (I0AL, 16-bit samples), which the screen converts to RGB in the same one
    // pass. Anything else libVLC converts to 8-bit 4:2:0 for us.
    tenBit_ = std::memcmp(chroma, "I0AL", 4) == 0;
    if (!tenBit_) std::memcpy(chroma, "I420", 4);
    // libVLC's memory output names no colours.
    colours_ = VideoPicture::Colours{VideoPicture::Matrix::bt601, false, false}.forPicture(int(*height));
    const unsigned chromaWidth = (*width + 1) / 2;
    const unsigned chromaHeight = (*height + 1) / 2;
    const unsigned bytes = tenBit_ ? 2 : 1;
    pitches_[0] = alignUp(*width * bytes);
    lines_[0] = alignUp(*height);
    for (int plane = 1; plane < 3; ++plane) {
        pitches_[plane] = alignUp(chromaWidth * bytes);
        lines_[plane] = alignUp(chromaHeight);
    }
    for (int plane = 0; plane < 3; ++plane) {
        pitches[plane] = pitches_[plane];
        lines[plane] = lines_[plane];
    }
    pictureSize_ = QSize(int(*width), int(*height));
    poolCount_ = kPoolCount;
    // Old pictures may still be on screen; the GUI keeps them alive until it lets go.
    pictures_.clear();
    frames_.clear();
    kept_.reset();
    keptAs_ = QSize();
    return poolCount_;
}

void VideoFrameSink::cleanup() {
    {
        std::lock_guard guard(mutex_);
        pictures_.clear();
        frames_.clear();
        kept_.reset();
        keptAs_ = QSize();
        pictureSize_ = QSize();
    }
    QMetaObject::invokeMethod(
        this, [this] { emit cleared(); }, Qt::QueuedConnection);
}

VideoFrameSink::BufferPtr VideoFrameSink::makeBufferLocked(QSize size) const {
    // Planes laid out as libVLC lays out its pictures: each pitch and line count aligned. Scaled
    // pictures are 8-bit whatever the decoder gives: the 10-bit scaler has no vector code.
    constexpr unsigned bytes = 1;
    const unsigned chromaWidth = (unsigned(size.width()) + 1) / 2;
    const unsigned chromaHeight = (unsigned(size.height()) + 1) / 2;
    const unsigned pitches[3] = {alignUp(unsigned(size.width()) * bytes), alignUp(chromaWidth * bytes),
                                 alignUp(chromaWidth * bytes)};
    const unsigned lines[3] = {alignUp(unsigned(size.height())), alignUp(chromaHeight), alignUp(chromaHeight)};
    return makeBuffer(pitches, lines, size, false);
}

VideoFrameSink::BufferPtr VideoFrameSink::makeBuffer(const unsigned pitches[3], const unsigned lines[3], QSize size,
                                                     bool tenBit) {
    size_t total = 0;
    for (int plane = 0; plane < 3; ++plane) total += size_t(pitches[plane]) * lines[plane];
    auto buffer = std::make_shared<Buffer>(total);
    if (!buffer->data) return {};
    uchar* at = buffer->data;
    for (int plane = 0; plane < 3; ++plane) {
        buffer->at[plane] = at;
        buffer->pitches[plane] = int(pitches[plane]);
        at += size_t(pitches[plane]) * lines[plane];
    }
    buffer->size = size;
    buffer->tenBit = tenBit;
    return buffer;
}

void VideoFrameSink::scale(const Buffer& from, Buffer& to) {
    to.colours = from.colours;
    const QSize in = from.size;
    const QSize out = to.size;
    const uchar* planes[3] = {from.at[0], from.at[1], from.at[2]};
    int pitches[3] = {from.pitches[0], from.pitches[1], from.pitches[2]};
    // One buffer per thread that scales (libVLC's, or the GUI grabbing a picture), kept.
    static thread_local std::vector<uchar> narrowed;
    if (from.tenBit) {
        // Narrowed to 8 bits first, as planes of the picture's own size.
        const int chromaWidth = (in.width() + 1) / 2;
        const int chromaHeight = (in.height() + 1) / 2;
        const size_t luma = size_t(in.width()) * size_t(in.height());
        const size_t chroma = size_t(chromaWidth) * size_t(chromaHeight);
        narrowed.resize(luma + 2 * chroma);
        uchar* at[3] = {narrowed.data(), narrowed.data() + luma, narrowed.data() + luma + chroma};
        const auto wide = [&](int plane) { return reinterpret_cast<const uint16_t*>(from.at[plane]); };
        libyuv::I010ToI420(wide(0), from.pitches[0] / 2, wide(1), from.pitches[1] / 2, wide(2), from.pitches[2] / 2,
                           at[0], in.width(), at[1], chromaWidth, at[2], chromaWidth, in.width(), in.height());
        for (int plane = 0; plane < 3; ++plane) planes[plane] = at[plane];
        pitches[0] = in.width();
        pitches[1] = pitches[2] = chromaWidth;
    }
    libyuv::I420Scale(planes[0], pitches[0], planes[1], pitches[1], planes[2], pitches[2], in.width(), in.height(),
                      to.at[0], to.pitches[0], to.at[1], to.pitches[1], to.at[2], to.pitches[2], out.width(),
                      out.height(), libyuv::kFilterBilinear);
}

VideoFrameSink::BufferPtr VideoFrameSink::findFreePictureLocked() {
    // libVLC holds at most poolCount_ pictures: one locked longer ago than that was dropped
    // without being shown (a late frame) and is ours again.
    size_t inFlight = 0;
    Buffer* oldest = nullptr;
    for (auto& picture : pictures_) {
        if (picture->withVlc) {
            ++inFlight;
            if (!oldest || picture->sequence < oldest->sequence) oldest = picture.get();
        }
    }
    if (oldest && inFlight >= poolCount_) oldest->withVlc = false;

    for (auto& picture : pictures_) {
        if (picture->isFree()) return picture;
    }
    if (pictures_.size() < kMaxPictures) {
        BufferPtr picture = makeBuffer(pitches_, lines_, pictureSize_, tenBit_);
        if (!picture) return {};
        picture->colours = colours_;
        pictures_.push_back(picture);
        return picture;
    }
    // Nothing else free: give up the one kept for comparison, unless it is on its way to the
    // screen; the next picture is then taken as new.
    if (kept_ && !kept_->ready && !kept_->showing && !kept_->working) {
        BufferPtr picture = std::move(kept_);
        picture->kept = false;
        return picture;
    }
    return {};
}

VideoFrameSink::BufferPtr VideoFrameSink::findFreeFrameLocked(QSize size) {
    for (auto it = frames_.begin(); it != frames_.end(); ++it) {
        if (!(*it)->isFree()) continue;
        if ((*it)->size == size) return *it;
        frames_.erase(it);  // of an old size: the GUI may still hold it, nobody else will
        break;
    }
    if (frames_.size() < kMaxFrames) {
        BufferPtr frame = makeBufferLocked(size);
        if (!frame) return {};
        frames_.push_back(frame);
        return frame;
    }
    // Nothing free: replace the newest finished frame that was never shown.
    for (auto& frame : frames_) {
        if (frame->ready && !frame->showing && frame->size == size) {
            frame->ready = false;
            return frame;
        }
    }
    return {};
}

void* VideoFrameSink::lock(void** planes) {
    std::lock_guard guard(mutex_);
    BufferPtr picture = pitches_[0] ? findFreePictureLocked() : nullptr;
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
    picture->withVlc = true;
    picture->sequence = ++lockSequence_;
    for (int plane = 0; plane < 3; ++plane) planes[plane] = picture->at[plane];
    return picture.get();
}

void VideoFrameSink::unlock(void*) {
    // Nothing to do: a picture is libVLC's from lock() until display() or until it is
    // reclaimed as dropped.
}

bool VideoFrameSink::sameAsKeptLocked(const Buffer& picture) const {
    if (!kept_ || kept_.get() == &picture) return false;
    if (picture.handle && picture.handle == kept_->handle) return true;  // libVLC showing it again
    if (kept_->size != picture.size || kept_->tenBit != picture.tenBit) return false;
    // Rows in a coarse-to-fine order, light first: two different pictures differ somewhere in
    // a sample of rows, found before reading the still parts, so only equal pictures cost a
    // whole comparison.
    constexpr int kStride = 16;
    const int bytes = picture.tenBit ? 2 : 1;
    const int chromaWidth = (picture.size.width() + 1) / 2;
    const int chromaHeight = (picture.size.height() + 1) / 2;
    for (int first = 0; first < kStride; ++first) {
        for (int plane = 0; plane < 3; ++plane) {
            const int height = plane == 0 ? picture.size.height() : chromaHeight;
            const size_t rowBytes = size_t(plane == 0 ? picture.size.width() : chromaWidth) * bytes;
            for (int y = first; y < height; y += kStride) {
                if (std::memcmp(kept_->at[plane] + size_t(y) * kept_->pitches[plane],
                                picture.at[plane] + size_t(y) * picture.pitches[plane], rowBytes) != 0) {
                    return false;
                }
            }
        }
    }
    return true;
}

void VideoFrameSink::markReadyLocked(const BufferPtr& buffer) {
    // A finished picture the GUI did not take in time is replaced by this one.
    for (auto* list : {&pictures_, &frames_}) {
        for (auto& other : *list) other->ready = false;
    }
    buffer->ready = true;
    buffer->serial = ++serial_;
}

void VideoFrameSink::display(void* shown) {
    BufferPtr picture;
    {
        std::lock_guard guard(mutex_);
        for (auto& held : pictures_) {
            if (held.get() == shown && held->withVlc) picture = held;
        }
        if (!picture) return;
        picture->withVlc = false;
    }
    present(std::move(picture));
}

void VideoFrameSink::start(const char* chroma, double pixelAspect, VideoPicture::Colours colours) {
    {
        std::lock_guard guard(mutex_);
        tenBit_ = std::memcmp(chroma, "I0AL", 4) == 0;
        colours_ = colours;
        if (pixelAspect > 0) pixelAspect_ = pixelAspect;
        // Old pictures may still be on screen; the GUI keeps them alive until it lets go.
        pictures_.clear();
        frames_.clear();
        kept_.reset();
        keptAs_ = QSize();
        pitches_[0] = 0;  // no buffers of ours are asked for
    }
}

void VideoFrameSink::show(void* handle, void (*release)(void*), const uchar* const planes[3], const int pitches[3],
                          QRect visible) {
    auto picture = std::make_shared<Buffer>(handle, release);
    const int bytes = tenBit_ ? 2 : 1;
    for (int plane = 0; plane < 3; ++plane) {
        const int x = plane == 0 ? visible.x() : visible.x() / 2;
        const int y = plane == 0 ? visible.y() : visible.y() / 2;
        picture->at[plane] = const_cast<uchar*>(planes[plane]) + qsizetype(y) * pitches[plane] + qsizetype(x) * bytes;
        picture->pitches[plane] = pitches[plane];
    }
    picture->size = visible.size();
    picture->tenBit = tenBit_;
    picture->colours = colours_.forPicture(visible.height());
    if (!planes[0] || !planes[1] || !planes[2] || visible.isEmpty()) return;
    {
        std::lock_guard guard(mutex_);
        // The picture says which part of the decoder's buffer it is: nothing to guess.
        pictureSize_ = mediaSize_ = picture->size;
    }
    present(std::move(picture));
}

void VideoFrameSink::stop() {
    cleanup();
}

void VideoFrameSink::dropUnusedLocked() {
    std::erase_if(pictures_, [](const BufferPtr& picture) { return picture->release && picture->isFree(); });
}

void VideoFrameSink::finishLocked(const BufferPtr& picture, const BufferPtr& shown, QSize target) {
    if (kept_) kept_->kept = false;
    kept_ = picture;
    picture->kept = true;
    keptAs_ = target;
    markReadyLocked(shown);
    dropUnusedLocked();
}

void VideoFrameSink::present(BufferPtr picture) {
    BufferPtr frame;
    QSize target;
    {
        std::lock_guard guard(mutex_);
        target = targetSizeLocked();
        // libVLC shows the last picture again every 80 ms, paused too; a picture that did not
        // change is not worth scaling or repainting, unless the surface changed size.
        const bool still = holdingStill_ && !changeExpected_ && kept_;
        if (target == keptAs_ && (still || sameAsKeptLocked(*picture))) {
            ++framesRepeated_;
            dropUnusedLocked();
            return;
        }
        changeExpected_ = false;
        if (target == picture->size || shownLarger(picture->size, target)) {
            // Shown at its own size, or larger: the picture itself goes to the screen, which
            // scales it up where it paints.
            if (picture->release) pictures_.push_back(picture);
            finishLocked(picture, picture, target);
            picture.reset();
        } else {
            frame = findFreeFrameLocked(target);
            if (!frame) {
                dropUnusedLocked();
                return;
            }
            picture->working = true;
            frame->working = true;
        }
    }
    if (frame) {
        // Outside the lock: the GUI takes finished pictures meanwhile. Only this thread scales
        // and only it hands buffers out, so neither changes hands.
        scale(*picture, *frame);
        std::lock_guard guard(mutex_);
        picture->working = false;
        frame->working = false;
        finishLocked(picture, frame, target);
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

VideoPicture VideoFrameSink::takeNewestPicture() {
    std::lock_guard guard(mutex_);
    BufferPtr ready;
    BufferPtr showing;
    for (auto* list : {&pictures_, &frames_}) {
        for (auto& buffer : *list) {
            if (buffer->ready) ready = buffer;
            if (buffer->showing) showing = buffer;
        }
    }
    if (ready) {
        if (showing) showing->showing = false;
        ready->ready = false;
        ready->showing = true;
        showing = ready;
        ++framesTaken_;
        dropUnusedLocked();
    }
    if (!showing) return {};
    // The handle keeps the buffer alive, even past a new setup of the video output.
    return VideoPicture(showing, showing->planes(), showing->size, showing->serial);
}

QImage VideoFrameSink::grabFrame() {
    std::lock_guard guard(mutex_);
    if (!kept_ || pictureSize_.isEmpty()) return {};
    const QSize size = naturalSizeLocked();
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) return {};
    const Buffer* from = kept_.get();
    BufferPtr scaled;
    if (size != kept_->size) {
        // Taken at the decoder's size before the picture's own was known: libVLC stretched it.
        scaled = makeBufferLocked(size);
        if (!scaled) return {};
        scale(*kept_, *scaled);
        from = scaled.get();
    }
    VideoPicture::convert(from->planes(), QRect(QPoint(), size), image.bits(), image.bytesPerLine());
    return image;
}

double VideoFrameSink::displayAspect() const {
    std::lock_guard guard(mutex_);
    return displayAspectLocked();
}
