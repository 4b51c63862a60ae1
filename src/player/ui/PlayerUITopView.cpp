#include "player/ui/PlayerUITopView.h"

#include <QHBoxLayout>
#include <QMouseEvent>

#include "ui/Appearance.h"
#include "ui/TextField.h"

PlayerUITopView::PlayerUITopView(QWidget* parent)
    : QWidget(parent), bgView_(new BaseView(this)), titleLabel_(new TextField(this)) {
    setMouseTracking(true);
    bgView_->setBgColor(QColor::fromRgbF(0, 0, 0, 0.4f));
    // Darker at the outer edge, so that white text stays readable over a bright picture.
    bgView_->setVerticalGradient(QColor::fromRgbF(0, 0, 0, 0.62f), QColor::fromRgbF(0, 0, 0, 0.22f));
    bgView_->lower();

    titleLabel_->setFont(Appearance::systemFont(15));
    titleLabel_->setTextColor(Qt::white);
    titleLabel_->setLineBreakMode(TextField::LineBreakMode::truncateTail);
    titleLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 15, 10, 15);
    layout->addWidget(titleLabel_);
}

void PlayerUITopView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    bgView_->setGeometry(rect());
}

// Clicks on the bar stay on the bar: they neither toggle the bars nor reach the picture.
void PlayerUITopView::mousePressEvent(QMouseEvent* event) {
    event->accept();
}
void PlayerUITopView::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}
