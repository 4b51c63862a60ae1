// The frame sink's decoder side driven by hand, as libVLC's callbacks drive it: the pictures
// it converts must stay inside their buffers at every shown size. swscale writes whole blocks
// of pixels past a row's end, so widths that are not a multiple of 16 are the ones that count;
// an overrun shows under the sanitizer build and, at times, as a corrupted heap.
#include <gtest/gtest.h>

#include <QImage>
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
