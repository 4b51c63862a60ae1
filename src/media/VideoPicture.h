#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <memory>

// A decoded picture as the screen takes it: YUV 4:2:0 planes, 8 or 10 bits a sample, at the
// size it is shown. The planes stay where they are; RGB is made only where and when a part is
// painted, straight into the paint's own image, so a picture costs no buffer of RGB and no copy
// of it on its way to the screen. The handle keeps the planes' memory alive; what they hold
// stays valid while the handle is the newest taken from its sink (see VideoFrameSink).
class VideoPicture {
public:
    VideoPicture() = default;

    bool isNull() const { return !keep_; }
    QSize size() const { return size_; }
    // Tells pictures apart, for what is made from one of them; 0 for none.
    quint64 serial() const { return serial_; }

    // Writes the part `area` of the picture (in its own pixels, clipped to it) as opaque 32-bit
    // RGB in QImage::Format_RGB32's byte order: `to` is where the area's top-left pixel goes,
    // rows `pitch` bytes apart. Not a pixel outside the area is written, so the area may be a
    // part of a larger image that others paint.
    void convertTo(QRect area, uchar* to, qsizetype pitch) const;
    // The whole picture as an image of its own.
    QImage toImage() const;
    // The same into `image` when it already has the picture's size and format (no new
    // memory), else into a new one.
    void toImage(QImage& image) const;

    // Writes the part `area` of `rgb` (a picture as toImage makes it) scaled to `shown`
    // (bilinear; area in the shown picture's pixels), with the same contract as convertTo: a
    // part comes out exactly as it does in the whole. A picture shown larger than it is is
    // scaled this way, as RGB at the picture's own size costs a quarter of what planes of the
    // shown size would cost to keep (at 2160p), and only painted parts are scaled.
    static void scaleTo(const QImage& rgb, QSize shown, QRect area, uchar* to, qsizetype pitch);

    // How the samples map to colours, as the stream says. Where nothing says (see
    // forPicture), pictures taller than 576 lines are taken as BT.709 and others as BT.601, as
    // players take them.
    enum class Matrix { bt601, bt709, bt2020 };
    struct Colours {
        Matrix matrix = Matrix::bt601;
        bool fullRange = false;  // 0-255 rather than 16-235
        bool named = true;       // false: nobody said; the matrix comes from the picture's size
        bool operator==(const Colours&) const = default;
        // These colours for a picture of that height.
        Colours forPicture(int height) const {
            if (named) return *this;
            return {height > 576 ? Matrix::bt709 : Matrix::bt601, fullRange, true};
        }
    };

    // The planes, for the sink that makes the picture.
    struct Planes {
        const uchar* data[3] = {};
        int pitches[3] = {};
        bool tenBit = false;  // 16-bit little-endian samples holding 10 bits
        Colours colours;
    };
    VideoPicture(std::shared_ptr<const void> keep, const Planes& planes, QSize size, quint64 serial)
        : keep_(std::move(keep)), planes_(planes), size_(size), serial_(serial) {}
    // The same conversion for planes no handle keeps.
    static void convert(const Planes& planes, QRect area, uchar* to, qsizetype pitch);

private:
    std::shared_ptr<const void> keep_;
    Planes planes_;
    QSize size_;
    quint64 serial_ = 0;
};
