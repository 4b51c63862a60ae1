#pragma once

#include "ui/BaseView.h"

class TextField;

// The top bar of the overlay: the title of the playing file over a dark translucent shade.
class PlayerUITopView : public QWidget {
    Q_OBJECT
public:
    explicit PlayerUITopView(QWidget* parent = nullptr);

    BaseView* bgView() const { return bgView_; }
    TextField* titleLabel() const { return titleLabel_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    BaseView* bgView_;
    TextField* titleLabel_;
};
