// The frame sink's decoder side driven by hand, as libVLC's callbacks drive it: the pictures
// it converts must stay inside their buffers at every shown size. Vector code writes whole
// blocks of pixels past a row's end, so widths that are not a multiple of 16 are the ones that
// count; an overrun shows under the sanitizer build and, at times, as a corrupted heap.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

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
        const QImage frame = sink.takeNewestPicture().toImage();
        ASSERT_EQ(frame.size(), VideoFrameSink::fitSize(surface, 160.0 / 120.0));
        const QColor centre = frame.pixelColor(frame.width() / 2, frame.height() / 2);
        EXPECT_LT(centre.red(), 40);
        EXPECT_GT(centre.blue(), 200);
    }
    EXPECT_EQ(sink.grabFrame().size(), QSize(160, 120));
    sink.cleanup();
}

namespace {

// Planes of a picture whose every pixel differs from its neighbours in luma and chroma, so a
// pixel converted with a neighbour's chroma or from another row shows.
struct PatternPlanes {
    PatternPlanes(QSize size, bool tenBit) : size(size) {
        const int bytes = tenBit ? 2 : 1;
        const int chromaWidth = (size.width() + 1) / 2;
        const int chromaHeight = (size.height() + 1) / 2;
        pitches[0] = size.width() * bytes + 6;  // pitches wider than the rows, as decoders give
        pitches[1] = pitches[2] = chromaWidth * bytes + 10;
        for (int plane = 0; plane < 3; ++plane) {
            const int width = plane == 0 ? size.width() : chromaWidth;
            const int height = plane == 0 ? size.height() : chromaHeight;
            storage[plane].assign(size_t(pitches[plane]) * height, 0);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const int value = 16 + (x * (7 + 4 * plane) + y * (13 + 2 * plane)) % 220;
                    uchar* at = storage[plane].data() + size_t(y) * pitches[plane] + size_t(x) * bytes;
                    if (tenBit) {
                        const quint16 wide = quint16(value << 2);
                        std::memcpy(at, &wide, 2);
                    } else {
                        *at = uchar(value);
                    }
                }
            }
        }
        planes.tenBit = tenBit;
        for (int plane = 0; plane < 3; ++plane) {
            planes.data[plane] = storage[plane].data();
            planes.pitches[plane] = pitches[plane];
        }
    }

    QImage whole() const {
        QImage image(size, QImage::Format_RGB32);
        VideoPicture::convert(planes, QRect(QPoint(), size), image.bits(), image.bytesPerLine());
        return image;
    }

    QSize size;
    int pitches[3] = {};
    std::vector<uchar> storage[3];
    VideoPicture::Planes planes;
};

// Paints `part` of a picture of `size` through `write` into a larger image at an offset, as a
// window's image is, and checks that the part came out as in `whole` and nothing around it
// was written.
void expectOnlyThePartWritten(QSize size, QRect part, const QImage& whole,
                              const std::function<void(uchar* at, qsizetype pitch)>& write) {
    SCOPED_TRACE(QStringLiteral("%1,%2 %3x%4").arg(part.x()).arg(part.y()).arg(part.width()).arg(part.height()).toStdString());
    constexpr QRgb kUntouched = 0xff123456;
    QImage canvas(size + QSize(8, 8), QImage::Format_RGB32);
    canvas.fill(kUntouched);
    const QPoint offset(4, 4);
    write(canvas.bits() + (part.y() + offset.y()) * canvas.bytesPerLine() + (part.x() + offset.x()) * 4,
          canvas.bytesPerLine());
    const QRect written = part & QRect(QPoint(), size);
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const QPoint inPicture = QPoint(x, y) - offset;
            const QRgb expected = written.contains(inPicture) ? whole.pixel(inPicture) : kUntouched;
            ASSERT_EQ(canvas.pixel(x, y), expected) << "at " << inPicture.x() << "," << inPicture.y();
        }
    }
}

}  // namespace

TEST(VideoPictureTest, APartConvertsAsInTheWholePictureAndNothingAroundItIsWritten) {
    const QSize size(37, 23);  // odd both ways: the last column and row have chroma of their own
    for (const bool tenBit : {false, true}) {
        SCOPED_TRACE(tenBit ? "10-bit" : "8-bit");
        const PatternPlanes pattern(size, tenBit);
        const QImage reference = pattern.whole();
        const QRect parts[] = {
            QRect(0, 0, 37, 23),  // the whole picture
            QRect(1, 0, 10, 4),   // an odd left edge
            QRect(0, 3, 8, 5),    // an odd top edge
            QRect(5, 7, 9, 9),    // both, odd sizes too
            QRect(36, 22, 1, 1),  // the last pixel alone
            QRect(3, 9, 1, 6),    // one column at an odd place
            QRect(2, 11, 30, 1),  // one row at an odd place
            QRect(30, 20, 20, 20),  // reaching past the picture: clipped to it
        };
        const VideoPicture picture(std::make_shared<int>(0), pattern.planes, size, 1);
        for (const QRect& part : parts) {
            expectOnlyThePartWritten(size, part, reference,
                                     [&](uchar* at, qsizetype pitch) { picture.convertTo(part, at, pitch); });
        }
    }
}

// A picture shown larger is scaled where it is painted: a danmaku repaint scales only the lanes
// it covers, which must then join the rest without a seam.
TEST(VideoPictureTest, APartScaledUpComesOutAsInTheWholeAndNothingAroundItIsWritten) {
    const QSize size(37, 23);
    const QImage rgb = PatternPlanes(size, false).whole();
    const QSize shown(101, 63);  // not a whole multiple either way
    QImage whole(shown, QImage::Format_RGB32);
    VideoPicture::scaleTo(rgb, shown, QRect(QPoint(), shown), whole.bits(), whole.bytesPerLine());
    const QRect parts[] = {
        QRect(0, 0, 101, 63),   // the whole
        QRect(1, 1, 1, 1),      // one pixel between source pixels
        QRect(13, 20, 40, 3),   // a lane
        QRect(100, 0, 1, 63),   // the last column
        QRect(90, 50, 30, 30),  // reaching past the picture: clipped to it
    };
    for (const QRect& part : parts) {
        expectOnlyThePartWritten(shown, part, whole, [&](uchar* at, qsizetype pitch) {
            VideoPicture::scaleTo(rgb, shown, part, at, pitch);
        });
    }
}

TEST(VideoPictureTest, TenBitSamplesGiveTheColoursOfTheirEightBitValues) {
    const QSize size(20, 10);
    const QImage narrow = PatternPlanes(size, false).whole();
    const QImage wide = PatternPlanes(size, true).whole();
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QColor a = narrow.pixelColor(x, y);
            const QColor b = wide.pixelColor(x, y);
            ASSERT_LE(std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()), 6)
                << "at " << x << "," << y;
        }
    }
}

namespace {

// libVLC's pictures as the player's own video output hands them over: held, each given back
// exactly once through the release function.
struct HeldPictures {
    static void release(void* handle) { static_cast<HeldPictures::Picture*>(handle)->released += 1; }
    struct Picture {
        explicit Picture(int luma) : planes(160 * 120 + 2 * 80 * 60, uchar(128)) {
            std::memset(planes.data(), luma, 160 * 120);
        }
        void showIn(VideoFrameSink& sink) {
            const uchar* const at[3] = {planes.data(), planes.data() + 160 * 120, planes.data() + 160 * 120 + 80 * 60};
            const int pitches[3] = {160, 80, 80};
            sink.show(this, release, at, pitches, QRect(0, 0, 160, 120));
        }
        std::vector<uchar> planes;
        int released = 0;
    };
};

}  // namespace

TEST(VideoFrameSinkTest, HeldPicturesGoBackOnceTheScreenHasANewerOne) {
    VideoFrameSink sink;
    sink.start("I420", 1.0);
    HeldPictures::Picture first(60), second(120), third(180);

    first.showIn(sink);
    VideoPicture shown = sink.takeNewestPicture();
    EXPECT_EQ(shown.size(), QSize(160, 120));
    // libVLC shows the same picture again while paused: dropped, and its extra reference given back.
    first.showIn(sink);
    EXPECT_EQ(first.released, 1);
    EXPECT_EQ(sink.framesRepeated(), 1u);

    // A newer one waits while the first is on screen: the first is still the screen's.
    second.showIn(sink);
    EXPECT_EQ(first.released, 1);
    // One that comes before the screen took the second replaces it, which goes back unshown.
    third.showIn(sink);
    EXPECT_EQ(second.released, 1);
    shown = sink.takeNewestPicture();
    // Luma 180 of 16-235 is a light grey.
    EXPECT_NEAR(qGray(shown.toImage().pixel(80, 60)), 191, 3);
    // The first is given back once the screen has the third, though it is still kept to compare
    // with until the third has been compared against.
    EXPECT_EQ(first.released, 2);

    // When the output stops, nothing is held but what the screen still shows.
    sink.stop();
    EXPECT_EQ(third.released, 0);
    shown = VideoPicture();
    EXPECT_EQ(third.released, 1);
    EXPECT_EQ(first.released, 2);
    EXPECT_EQ(second.released, 1);
}

TEST(VideoPictureTest, EachStreamsOwnMatrixAndRangeGiveItsColours) {
    using Matrix = VideoPicture::Matrix;
    struct Row {
        VideoPicture::Colours colours;
        uchar y, u, v;  // pure red as an encoder of that matrix and range writes it
    };
    const Row rows[] = {
        {{Matrix::bt601, false}, 81, 90, 240},   // SD, and streams that name nothing
        {{Matrix::bt709, false}, 63, 102, 240},  // HD releases
        {{Matrix::bt601, true}, 76, 85, 255},    // full range, as JPEG-like sources
        {{Matrix::bt709, true}, 54, 99, 255},
        {{Matrix::bt2020, false}, 73, 97, 240},  // UHD
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.colours.matrix) * 10 + int(row.colours.fullRange));
        const uchar y[2] = {row.y, row.y};
        const uchar u[1] = {row.u};
        const uchar v[1] = {row.v};
        VideoPicture::Planes planes;
        planes.data[0] = y;
        planes.data[1] = u;
        planes.data[2] = v;
        planes.pitches[0] = 2;
        planes.pitches[1] = planes.pitches[2] = 1;
        planes.colours = row.colours;
        QRgb pixels[2] = {};
        VideoPicture::convert(planes, QRect(0, 0, 2, 1), reinterpret_cast<uchar*>(pixels), sizeof(pixels));
        EXPECT_NEAR(qRed(pixels[1]), 255, 4);
        EXPECT_NEAR(qGreen(pixels[1]), 0, 4);
        EXPECT_NEAR(qBlue(pixels[1]), 0, 4);
    }
    // A stream that names nothing: BT.709 for HD, BT.601 below it; named colours stay as named.
    const VideoPicture::Colours unnamed{Matrix::bt601, false, false};
    EXPECT_EQ(unnamed.forPicture(1080).matrix, Matrix::bt709);
    EXPECT_EQ(unnamed.forPicture(576).matrix, Matrix::bt601);
    EXPECT_EQ((VideoPicture::Colours{Matrix::bt601, false, true}.forPicture(1080).matrix), Matrix::bt601);

    // The matrix matters: HD red taken as BT.601 comes out a duller red with some green lost.
    VideoPicture::Planes planes;
    const uchar y[2] = {63, 63}, u[1] = {102}, v[1] = {240};
    planes.data[0] = y;
    planes.data[1] = u;
    planes.data[2] = v;
    planes.pitches[0] = 2;
    planes.pitches[1] = planes.pitches[2] = 1;
    QRgb pixels[2] = {};
    VideoPicture::convert(planes, QRect(0, 0, 2, 1), reinterpret_cast<uchar*>(pixels), sizeof(pixels));
    EXPECT_LT(qRed(pixels[0]), 245);
}
