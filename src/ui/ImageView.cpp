/*
 * Keeps an icon and paints it into the widget's whole rectangle; replacing it refreshes both the
 * size hint and the picture.
 */
#include "ui/ImageView.h"

#include <QPainter>

ImageView::ImageView(QWidget* parent) : QWidget(parent) {}

ImageView::ImageView(const QIcon& image, QWidget* parent) : QWidget(parent), image_(image) {}

void ImageView::setImage(const QIcon& image) {
    image_ = image;
    updateGeometry();
    update();
}

QSize ImageView::sizeHint() const {
    const QList<QSize> sizes = image_.availableSizes();
    // An icon that lists no sizes, such as a null one, asks for 32×32.
    return sizes.isEmpty() ? QSize(32, 32) : sizes.first();
}

void ImageView::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter painter(this);
    image_.paint(&painter, rect(), Qt::AlignCenter);
}
