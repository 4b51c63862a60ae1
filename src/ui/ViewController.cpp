#include "ui/ViewController.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHideEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>
#include <algorithm>

ViewController::ViewController(QWidget* parent) : QWidget(parent) {}

ViewController::~ViewController() {
    // Presented panels are children of this controller's window, not of the controller; take
    // them along so that none outlives its presenter.
    for (const QPointer<ViewController>& controller : presented_) {
        if (controller) {
            controller->removeEventFilter(this);
            delete controller.data();
        }
    }
}

QWidget* ViewController::view() {
    loadViewIfNeeded();
    return this;
}

void ViewController::loadViewIfNeeded() {
    if (viewLoaded_ || loading_) {
        return;
    }
    loading_ = true;
    loadView();
    viewLoaded_ = true;
    loading_ = false;
    viewDidLoad();
}

void ViewController::loadView() {
    setPreferredContentSize(QSize(500, 500));
}

void ViewController::setPreferredContentSize(const QSize& size) {
    preferredContentSize_ = size;
    resize(size);
    updateGeometry();
}

QSize ViewController::sizeHint() const {
    return preferredContentSize_.isValid() ? preferredContentSize_ : QWidget::sizeHint();
}

void ViewController::setTitle(const QString& title) {
    if (title_ == title) {
        return;
    }
    title_ = title;
    if (isWindow()) {
        setWindowTitle(title);
    }
    emit titleChanged(title);
}

void ViewController::present(ViewController* controller) {
    controller->loadViewIfNeeded();
    controller->presenter_ = this;
    presented_.append(controller);
    controller->installEventFilter(this);
}

void ViewController::presentAsModalWindow(ViewController* controller) {
    if (!controller) {
        return;
    }
    controller->setParent(window(), Qt::Dialog);
    controller->setWindowModality(Qt::WindowModal);
    controller->setWindowTitle(controller->title());
    present(controller);
    const QSize size = controller->sizeHint();
    const QRect over = window()->geometry();
    // Over the middle of the presenting window, wherever the window system would put it.
    controller->setGeometry(QRect(
        QPoint(over.x() + (over.width() - size.width()) / 2, over.y() + (over.height() - size.height()) / 2),
        size));
    controller->show();
    controller->raise();
    controller->activateWindow();
}

void ViewController::presentAsPopover(ViewController* controller, QWidget* anchor, const QRect& anchorRect,
                                      Qt::Edge preferredEdge) {
    if (!controller) {
        return;
    }
    QWidget* anchorWidget = anchor ? anchor : this;
    controller->setParent(window(), Qt::Popup);
    // Platforms differ in replaying the press that closes a popup; this controller passes it
    // on itself (see passOnClosingPress).
    controller->setAttribute(Qt::WA_NoMouseReplay);
    controller->popoverAnchor_ = anchorWidget;
    present(controller);
    const QSize size = controller->sizeHint();
    controller->resize(size);

    const QRect anchorArea(anchorWidget->mapToGlobal(anchorRect.topLeft()), anchorRect.size());
    QScreen* screen = anchorWidget->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), QSize(4096, 4096));
    const int gap = 4;
    const int centreX = anchorArea.center().x() - size.width() / 2;
    const int centreY = anchorArea.center().y() - size.height() / 2;
    QPoint origin;
    auto placeOn = [&](Qt::Edge edge) {
        switch (edge) {
            case Qt::TopEdge:
                return QPoint(centreX, anchorArea.top() - gap - size.height());
            case Qt::BottomEdge:
                return QPoint(centreX, anchorArea.bottom() + gap);
            case Qt::LeftEdge:
                return QPoint(anchorArea.left() - gap - size.width(), centreY);
            case Qt::RightEdge:
                return QPoint(anchorArea.right() + gap, centreY);
        }
        return QPoint(centreX, centreY);
    };
    auto fits = [&](const QPoint& p) { return available.contains(QRect(p, size)); };
    origin = placeOn(preferredEdge);
    if (!fits(origin)) {
        const Qt::Edge opposite = preferredEdge == Qt::TopEdge      ? Qt::BottomEdge
                                  : preferredEdge == Qt::BottomEdge ? Qt::TopEdge
                                  : preferredEdge == Qt::LeftEdge   ? Qt::RightEdge
                                                                    : Qt::LeftEdge;
        const QPoint other = placeOn(opposite);
        if (fits(other)) {
            origin = other;
        }
    }
    origin.setX(std::clamp(origin.x(), available.left(),
                           std::max(available.left(), available.right() - size.width())));
    origin.setY(std::clamp(origin.y(), available.top(),
                           std::max(available.top(), available.bottom() - size.height())));
    controller->move(origin);
    controller->show();
}

void ViewController::dismissViewController(ViewController* controller) {
    if (!controller || controller->presenter_ != this) {
        return;
    }
    forget(controller);
    controller->close();
    controller->deleteLater();
}

void ViewController::dismiss() {
    if (presenter_) {
        presenter_->dismissViewController(this);
    } else if (isWindow()) {
        close();
    }
}

QList<ViewController*> ViewController::presentedViewControllers() const {
    QList<ViewController*> list;
    for (const QPointer<ViewController>& controller : presented_) {
        if (controller) {
            list.append(controller.data());
        }
    }
    return list;
}

void ViewController::forget(ViewController* controller) {
    controller->removeEventFilter(this);
    presented_.removeAll(QPointer<ViewController>(controller));
    controller->presenter_ = nullptr;
    emit controller->dismissed();
}

bool ViewController::passOnClosingPress(ViewController* popover, QMouseEvent* press) {
    const QPoint global = press->globalPosition().toPoint();
    if (popover->rect().contains(popover->mapFromGlobal(global))) {
        return false;
    }
    // Only a button of this window gets the press: a click on the popover's own button just
    // closes it, and a click anywhere else only closes it, as before.
    QWidget* top = window();
    QWidget* hit = top->childAt(top->mapFromGlobal(global));
    while (hit && hit != top && !qobject_cast<QAbstractButton*>(hit)) {
        hit = hit->parentWidget();
    }
    QPointer<QAbstractButton> button = qobject_cast<QAbstractButton*>(hit);
    const bool passOn = button && button != popover->popoverAnchor_ && button->isEnabled();
    popover->close();
    if (!passOn || !button) {
        return true;
    }
    // Delivered now, before the release that follows, and through the window so that the
    // release finds the button it belongs to: the button sees one whole click.
    QWindow* handle = top->windowHandle();
    if (!handle) {
        return true;
    }
    const QPointF at = handle->mapFromGlobal(press->globalPosition());
    QMouseEvent again(QEvent::MouseButtonPress, at, at, press->globalPosition(), press->button(),
                      press->buttons(), press->modifiers(), press->pointingDevice());
    QCoreApplication::sendEvent(handle, &again);
    return true;
}

bool ViewController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        auto* controller = qobject_cast<ViewController*>(watched);
        if (controller && controller->presenter_ == this && controller->windowType() == Qt::Popup &&
            passOnClosingPress(controller, static_cast<QMouseEvent*>(event))) {
            return true;
        }
    }
    // A presented panel that left the screen another way than through dismissViewController:
    // its window's close button, or a click outside a popup.
    if (event->type() == QEvent::Hide) {
        auto* controller = qobject_cast<ViewController*>(watched);
        if (controller && controller->presenter_ == this && !controller->isVisible()) {
            forget(controller);
            controller->deleteLater();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ViewController::showEvent(QShowEvent* event) {
    loadViewIfNeeded();
    if (!event->spontaneous() && !appeared_) {
        appeared_ = true;
        viewWillAppear();
    }
    QWidget::showEvent(event);
}

void ViewController::hideEvent(QHideEvent* event) {
    if (!event->spontaneous() && appeared_) {
        appeared_ = false;
        viewWillDisappear();
    }
    QWidget::hideEvent(event);
}
