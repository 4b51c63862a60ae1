#include "media/VideoPicture.h"

#include <libyuv/convert_argb.h>
#include <libyuv/scale_argb.h>

namespace {

const libyuv::YuvConstants* constantsFor(VideoPicture::Colours colours) {
    switch (colours.matrix) {
        case VideoPicture::Matrix::bt709:
            return colours.fullRange ? &libyuv::kYuvF709Constants : &libyuv::kYuvH709Constants;
        case VideoPicture::Matrix::bt2020:
            return colours.fullRange ? &libyuv::kYuvV2020Constants : &libyuv::kYuv2020Constants;
        case VideoPicture::Matrix::bt601:
            break;
    }
    return colours.fullRange ? &libyuv::kYuvJPEGConstants : &libyuv::kYuvI601Constants;
}

// One rectangle whose chroma starts with it: an even left edge (or one pixel wide) and an even
// top edge (or one row tall). libyuv takes a chroma sample for each pair of pixels and of rows
// from the first of the pair, so a part that starts on the second would take its neighbour's.
void convertAligned(const VideoPicture::Planes& planes, int x, int y, int width, int height, uchar* to,
                    qsizetype pitch) {
    const int bytes = planes.tenBit ? 2 : 1;
    const uchar* luma = planes.data[0] + qsizetype(y) * planes.pitches[0] + qsizetype(x) * bytes;
    const uchar* u = planes.data[1] + qsizetype(y / 2) * planes.pitches[1] + qsizetype(x / 2) * bytes;
    const uchar* v = planes.data[2] + qsizetype(y / 2) * planes.pitches[2] + qsizetype(x / 2) * bytes;
    const libyuv::YuvConstants* constants = constantsFor(planes.colours);
    if (planes.tenBit) {
        libyuv::I010ToARGBMatrix(reinterpret_cast<const uint16_t*>(luma), planes.pitches[0] / 2,
                                 reinterpret_cast<const uint16_t*>(u), planes.pitches[1] / 2,
                                 reinterpret_cast<const uint16_t*>(v), planes.pitches[2] / 2, to, int(pitch),
                                 constants, width, height);
    } else {
        libyuv::I420ToARGBMatrix(luma, planes.pitches[0], u, planes.pitches[1], v, planes.pitches[2], to,
                                 int(pitch), constants, width, height);
    }
}

// Rows that start on an even row, or a single row: an odd left edge goes on its own.
void convertRows(const VideoPicture::Planes& planes, int x, int y, int width, int height, uchar* to,
                 qsizetype pitch) {
    if (x % 2 != 0) {
        convertAligned(planes, x, y, 1, height, to, pitch);
        ++x;
        --width;
        to += 4;
    }
    if (width > 0) convertAligned(planes, x, y, width, height, to, pitch);
}

}  // namespace

void VideoPicture::convert(const Planes& planes, QRect area, uchar* to, qsizetype pitch) {
    if (area.isEmpty()) return;
    int y = area.y();
    int height = area.height();
    if (y % 2 != 0) {
        convertRows(planes, area.x(), y, area.width(), 1, to, pitch);
        ++y;
        --height;
        to += pitch;
    }
    if (height > 0) convertRows(planes, area.x(), y, area.width(), height, to, pitch);
}

void VideoPicture::convertTo(QRect area, uchar* to, qsizetype pitch) const {
    if (isNull()) return;
    const QRect inside = area & QRect(QPoint(), size_);
    if (inside.isEmpty()) return;
    to += qsizetype(inside.y() - area.y()) * pitch + qsizetype(inside.x() - area.x()) * 4;
    convert(planes_, inside, to, pitch);
}

QImage VideoPicture::toImage() const {
    QImage image;
    toImage(image);
    return image;
}

void VideoPicture::toImage(QImage& image) const {
    if (isNull() || size_.isEmpty()) {
        image = QImage();
        return;
    }
    if (image.size() != size_ || image.format() != QImage::Format_RGB32) {
        image = QImage(size_, QImage::Format_RGB32);
        if (image.isNull()) return;
    }
    convert(planes_, QRect(QPoint(), size_), image.bits(), image.bytesPerLine());
}

void VideoPicture::scaleTo(const QImage& rgb, QSize shown, QRect area, uchar* to, qsizetype pitch) {
    if (rgb.isNull() || shown.isEmpty() || rgb.depth() != 32) return;
    const QRect inside = area & QRect(QPoint(), shown);
    if (inside.isEmpty()) return;
    // libyuv takes the whole shown picture and clips to `inside` itself: its top-left is where
    // the picture's origin would be, `area`'s own top-left being at `to`.
    uchar* origin = to + qsizetype(-area.y()) * pitch + qsizetype(-area.x()) * 4;
    libyuv::ARGBScaleClip(rgb.constBits(), int(rgb.bytesPerLine()), rgb.width(), rgb.height(), origin, int(pitch),
                          shown.width(), shown.height(), inside.x(), inside.y(), inside.width(), inside.height(),
                          libyuv::kFilterBilinear);
}
