/*
 * Hosts one panel in a top-level window and reports its end through a callback. An accepted close
 * and the destructor both lead to willClose, where closing_ lets only the first of them through.
 * The layout makes the panel a child, so it is deleted with the window.
 */
#include "match/PanelWindow.h"

#include <QCloseEvent>
#include <QVBoxLayout>

PanelWindow::PanelWindow(QWidget* content) : QWidget(nullptr, Qt::Window), content_(content) {
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content) {
        layout->addWidget(content);
        resize(sizeHint().expandedTo(content->sizeHint()));
    }
}

PanelWindow::~PanelWindow() {
    willClose();
}

void PanelWindow::setFloating(bool floating) {
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, floating);
    // Qt hides a window when its flags change, so one that was visible has to be shown again.
    if (visible) {
        show();
    }
}

void PanelWindow::showCentered(QWidget* parentWindow) {
    if (parentWindow) {
        const QRect parent = parentWindow->window()->geometry();
        const QSize size = this->size();
        // A window 420 wide over a parent at x 100 and 800 wide lands at 100 + 380 * 0.5 = 290.
        const int x = static_cast<int>(parent.x() + (parent.width() - size.width()) * 0.5);
        const int y = static_cast<int>(parent.y() + (parent.height() - size.height()) * 0.5);
        setGeometry(QRect(QPoint(x, y), size));
    }
    show();
    raise();
    activateWindow();
}

void PanelWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted()) {
        willClose();
    }
}

void PanelWindow::willClose() {
    if (closing_) {
        return;
    }
    closing_ = true;
    if (auto callBack = std::move(windowWillCloseCallBack)) {
        windowWillCloseCallBack = nullptr;
        callBack();
    }
}
