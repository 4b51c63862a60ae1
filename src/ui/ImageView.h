#pragma once

#include <QIcon>
#include <QWidget>

// Shows an image scaled to fit its bounds, keeping the aspect ratio, centred.
class ImageView : public QWidget {
    Q_OBJECT
public:
    explicit ImageView(QWidget* parent = nullptr);
    explicit ImageView(const QIcon& image, QWidget* parent = nullptr);

    QIcon image() const { return image_; }
    void setImage(const QIcon& image);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon image_;
};
