// The frame sink's decoder side driven by hand, as libVLC's callbacks drive it: the pictures
// it converts must stay inside their buffers at every shown size. swscale writes whole blocks
// of pixels past a row's end, so widths that are not a multiple of 16 are the ones that count;
// an overrun shows under the sanitizer build and, at times, as a corrupted heap.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "media/VideoFrameSink.h"

namespace {

// A 160x120 picture of one colour: Y, U and V as BT.601 gives them for pure blue.
void fillBlue(void* const planes[3], const unsigned pitches[3], const unsigned lines[3]) {
    const int values[3] = {41, 240, 110};
    for (int plane = 0; plane < 3; ++plane) {
        std::memset(planes[plane], values[plane], size_t(pitches[plane]) * lines[plane]);
    }
}

}  // namespace

TEST(VideoFrameSinkTest, PicturesConvertWithinTheirBuffersAtEveryShownSize) {
    VideoFrameSink sink;
    char chroma[5] = "RV32";
    unsigned width = 160;
    unsigned height = 120;
    unsigned pitches[3] = {};
    unsigned lines[3] = {};
    ASSERT_GT(sink.setup(chroma, &width, &height, pitches, lines), 0u);

    // Surfaces whose fitted width runs through every remainder modulo 16 and 32, shrunk and
    // grown, so each size is converted (and scaled) into a buffer of its own.
    for (int surfaceWidth = 2; surfaceWidth <= 98; surfaceWidth += 3) {
        SCOPED_TRACE(surfaceWidth);
        const QSize surface(surfaceWidth, surfaceWidth);
        sink.setSurfaceSize(surface);
        void* planes[3] = {};
        void* picture = sink.lock(planes);
        ASSERT_NE(picture, nullptr);
        fillBlue(planes, pitches, lines);
        sink.unlock(picture);
        sink.display(picture);
        const QImage frame = sink.takeNewestFrame();
        ASSERT_EQ(frame.size(), VideoFrameSink::fitSize(surface, 160.0 / 120.0));
        const QColor centre = frame.pixelColor(frame.width() / 2, frame.height() / 2);
        EXPECT_LT(centre.red(), 40);
        EXPECT_GT(centre.blue(), 200);
    }
    EXPECT_EQ(sink.grabFrame().size(), QSize(160, 120));
    sink.cleanup();
}

namespace {

// One picture of the given depth, a pattern that differs in every row and column so that a
// band converted at the wrong offset shows: each sample as 8 bits, or the same times 4 as 10.
QImage convertPattern(const char* decoderChroma, QSize surface) {
    VideoFrameSink sink;
    char chroma[5] = {};
    std::memcpy(chroma, decoderChroma, 4);
    unsigned width = 170;
    unsigned height = 99;
    unsigned pitches[3] = {};
    unsigned lines[3] = {};
    if (sink.setup(chroma, &width, &height, pitches, lines) == 0) return {};
    const bool tenBit = std::memcmp(chroma, "I0AL", 4) == 0;
    if (surface.isValid()) sink.setSurfaceSize(surface);
    void* planes[3] = {};
    void* picture = sink.lock(planes);
    if (!picture) return {};
    for (int plane = 0; plane < 3; ++plane) {
        const unsigned planeWidth = plane == 0 ? width : (width + 1) / 2;
        const unsigned planeHeight = plane == 0 ? height : (height + 1) / 2;
        for (unsigned y = 0; y < planeHeight; ++y) {
            for (unsigned x = 0; x < planeWidth; ++x) {
                const unsigned value =
                    plane == 0 ? 16 + (x * 7 + y * 3) % 220 : 16 + (x * 5 + y * 11 + plane * 40) % 224;
                uchar* row = static_cast<uchar*>(planes[plane]) + size_t(y) * pitches[plane];
                if (tenBit) {
                    reinterpret_cast<uint16_t*>(row)[x] = uint16_t(value * 4);
                } else {
                    row[x] = uchar(value);
                }
            }
        }
    }
    sink.unlock(picture);
    sink.display(picture);
    return sink.takeNewestFrame().copy();
}

int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

}  // namespace

// 10-bit pictures (most releases) stay 10-bit until they become RGB; they must look as the
// same picture in 8 bits does, at their own size (narrowed band by band, the last band short)
// and scaled.
TEST(VideoFrameSinkTest, TenBitPicturesConvertAsTheirEightBitTwins) {
    const QSize sizes[] = {QSize(), QSize(120, 70)};
    for (const QSize& surface : sizes) {
        SCOPED_TRACE(surface.width());
        const QImage eight = convertPattern("I420", surface);
        const QImage ten = convertPattern("I0AL", surface);
        ASSERT_FALSE(eight.isNull());
        ASSERT_EQ(ten.size(), eight.size());
        EXPECT_EQ(ten.size(),
                  surface.isValid() ? VideoFrameSink::fitSize(surface, 170.0 / 99.0) : QSize(170, 99));
        // Exact at the picture's size. Scaled, the 10-bit picture keeps the two bits its twin
        // lost until after the filter, and steep edges come out a few levels apart.
        EXPECT_LE(largestDifference(ten, eight), surface.isValid() ? 4 : 0);
    }
    // Formats the sink does not read are asked for as 8-bit planes.
    VideoFrameSink sink;
    char chroma[5] = "NV12";
    unsigned width = 64;
    unsigned height = 48;
    unsigned pitches[3] = {};
    unsigned lines[3] = {};
    ASSERT_GT(sink.setup(chroma, &width, &height, pitches, lines), 0u);
    EXPECT_STREQ(chroma, "I420");
    EXPECT_EQ(pitches[0], 64u);
}
