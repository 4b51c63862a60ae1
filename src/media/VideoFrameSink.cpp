#include "media/VideoFrameSink.h"

#include <QMetaObject>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// libVLC asks for 32-byte aligned pitches and line counts for its SIMD converters.
constexpr unsigned kAlign = 32;
// Pictures libVLC may hold at once, and the most buffers we ever keep: those, plus the
// newest finished one and the one on screen.
constexpr unsigned kPoolCount = 3;
constexpr size_t kMaxBuffers = kPoolCount + 3;

unsigned alignUp(unsigned value) {
    return (value + kAlign - 1) / kAlign * kAlign;
}

}  // namespace

struct VideoFrameSink::Buffer {
    explicit Buffer(size_t bytes) : data(static_cast<uchar*>(std::aligned_alloc(kAlign, bytes))) {}
    ~Buffer() { std::free(data); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    uchar* data;
    Role role = Role::free;
    quint64 sequence = 0;
};

VideoFrameSink::VideoFrameSink(QObject* parent) : QObject(parent) {}

VideoFrameSink::~VideoFrameSink() = default;

void VideoFrameSink::setExpectedPicture(QSize size, double pixelAspect) {
    std::lock_guard guard(mutex_);
    expectedSize_ = size;
    pixelAspect_ = pixelAspect > 0 ? pixelAspect : 1.0;
}

unsigned VideoFrameSink::setup(char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
                               unsigned* lines) {
    std::lock_guard guard(mutex_);
    // The decoder's buffer is often taller than the picture (1080 lines come as 1088 or
    // 1090). Asking for the picture's own size makes libVLC convert without scaling.
    if (expectedSize_.isValid() && unsigned(expectedSize_.width()) <= *width &&
        unsigned(expectedSize_.height()) <= *height) {
        *width = unsigned(expectedSize_.width());
        *height = unsigned(expectedSize_.height());
    }
    if (*width == 0 || *height == 0) return 0;
    std::memcpy(chroma, "RV32", 4);
    pitch_ = alignUp(*width * 4);
    lines_ = alignUp(*height);
    pitches[0] = pitch_;
    lines[0] = lines_;
    for (int plane = 1; plane < 3; ++plane) {
        pitches[plane] = 0;
        lines[plane] = 0;
    }
    pictureSize_ = QSize(int(*width), int(*height));
    poolCount_ = kPoolCount;
    // Old buffers may still be on screen; the GUI keeps them alive until it lets go.
    buffers_.clear();
    return poolCount_;
}

void VideoFrameSink::cleanup() {
    {
        std::lock_guard guard(mutex_);
        buffers_.clear();
        pictureSize_ = QSize();
    }
    QMetaObject::invokeMethod(
        this, [this] { emit cleared(); }, Qt::QueuedConnection);
}

VideoFrameSink::Buffer* VideoFrameSink::findFreeLocked() {
    // libVLC holds at most poolCount_ pictures: a buffer locked longer ago than that was
    // dropped without being shown (a late frame) and is ours again.
    size_t inFlight = 0;
    Buffer* oldest = nullptr;
    for (auto& buffer : buffers_) {
        if (buffer->role == Role::writing || buffer->role == Role::written) {
            ++inFlight;
            if (!oldest || buffer->sequence < oldest->sequence) oldest = buffer.get();
        }
    }
    if (oldest && inFlight >= poolCount_) oldest->role = Role::free;

    for (auto& buffer : buffers_) {
        if (buffer->role == Role::free) return buffer.get();
    }
    if (buffers_.size() < kMaxBuffers) {
        buffers_.push_back(std::make_shared<Buffer>(size_t(pitch_) * lines_));
        if (buffers_.back()->data) return buffers_.back().get();
        buffers_.pop_back();
    }
    // Nothing free: drop the newest finished frame that was never shown.
    for (auto& buffer : buffers_) {
        if (buffer->role == Role::ready) return buffer.get();
    }
    return nullptr;
}

void* VideoFrameSink::lock(void** planes) {
    std::lock_guard guard(mutex_);
    Buffer* buffer = pitch_ ? findFreeLocked() : nullptr;
    if (!buffer) {
        // Never happens with the bounds above; libVLC still needs somewhere to write.
        static thread_local std::vector<uchar> scratch;
        scratch.resize(size_t(pitch_) * lines_ + kAlign);
        planes[0] = scratch.data();
        return nullptr;
    }
    buffer->role = Role::writing;
    buffer->sequence = ++lockSequence_;
    planes[0] = buffer->data;
    return buffer;
}

void VideoFrameSink::unlock(void* picture) {
    std::lock_guard guard(mutex_);
    for (auto& buffer : buffers_) {
        if (buffer.get() == picture && buffer->role == Role::writing) buffer->role = Role::written;
    }
}

bool VideoFrameSink::sameAsNewestLocked(const Buffer& buffer) const {
    const Buffer* newest = nullptr;
    for (const auto& other : buffers_) {
        if (other.get() == &buffer) continue;
        if (other->role == Role::ready) newest = other.get();
        if (other->role == Role::showing && !newest) newest = other.get();
    }
    // Rows in a coarse-to-fine order: two different frames differ somewhere in a sample of
    // rows, found before reading the still parts of the picture, so only equal frames cost
    // a whole comparison.
    if (!newest) return false;
    constexpr int kStride = 16;
    const size_t rowBytes = size_t(pictureSize_.width()) * 4;
    for (int first = 0; first < kStride; ++first) {
        for (int y = first; y < pictureSize_.height(); y += kStride) {
            const size_t at = size_t(y) * pitch_;
            if (std::memcmp(newest->data + at, buffer.data + at, rowBytes) != 0) return false;
        }
    }
    return true;
}

void VideoFrameSink::display(void* picture) {
    bool shown = false;
    {
        std::lock_guard guard(mutex_);
        Buffer* displayed = nullptr;
        for (auto& buffer : buffers_) {
            if (buffer.get() == picture && (buffer->role == Role::writing || buffer->role == Role::written)) {
                displayed = buffer.get();
            }
        }
        if (!displayed) return;
        // libVLC shows the last picture again every 80 ms, paused too; a picture that did not
        // change is not worth a repaint.
        if (sameAsNewestLocked(*displayed)) {
            displayed->role = Role::free;
            ++framesRepeated_;
            return;
        }
        for (auto& buffer : buffers_) {
            if (buffer.get() == displayed) {
                buffer->role = Role::ready;
                shown = true;
            } else if (buffer->role == Role::ready) {
                buffer->role = Role::free;  // replaced before the GUI took it
            }
        }
    }
    if (!shown) return;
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
    std::shared_ptr<Buffer> ready;
    std::shared_ptr<Buffer> showing;
    for (auto& buffer : buffers_) {
        if (buffer->role == Role::ready) ready = buffer;
        if (buffer->role == Role::showing) showing = buffer;
    }
    if (ready) {
        if (showing) showing->role = Role::free;
        ready->role = Role::showing;
        showing = ready;
    }
    if (!showing || !pictureSize_.isValid()) return {};
    // The image keeps the buffer alive, even past a new setup of the video output.
    auto* keep = new std::shared_ptr<Buffer>(showing);
    return QImage(
        showing->data, pictureSize_.width(), pictureSize_.height(), qsizetype(pitch_), QImage::Format_RGB32,
        [](void* info) { delete static_cast<std::shared_ptr<Buffer>*>(info); }, keep);
}

QImage VideoFrameSink::grabFrame() {
    std::lock_guard guard(mutex_);
    Buffer* newest = nullptr;
    for (auto& buffer : buffers_) {
        if (buffer->role == Role::ready) newest = buffer.get();
    }
    if (!newest) {
        for (auto& buffer : buffers_) {
            if (buffer->role == Role::showing) newest = buffer.get();
        }
    }
    if (!newest || !pictureSize_.isValid()) return {};
    return QImage(newest->data, pictureSize_.width(), pictureSize_.height(), qsizetype(pitch_),
                  QImage::Format_RGB32)
        .copy();
}

double VideoFrameSink::displayAspect() const {
    std::lock_guard guard(mutex_);
    if (!pictureSize_.isValid() || pictureSize_.height() == 0) return 0;
    return double(pictureSize_.width()) * pixelAspect_ / double(pictureSize_.height());
}
