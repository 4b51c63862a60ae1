/*
 * Runs a screen's life cycle and presents other controllers over it, as window-modal dialogs or as
 * popover panels inside its own area. Contents are built once, on first need, and both ways of
 * presenting pass through one registration step that records the presenter and filters the panel's
 * events. While a popover is open, filters on its anchor's chain of parents keep it in place, and
 * a filter on the application closes it on an outside press or Escape. Dismissal from code and a
 * panel hiding itself both end in the same clean-up, which clears the presenter so that a panel is
 * reported as dismissed once.
 */
#include "ui/ViewController.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/Appearance.h"

// Nothing is built here: the contents wait for the first view(), presentation or show.
ViewController::ViewController(QWidget* parent) : QWidget(parent) {}

// Installs the layout on this widget, so call it once per controller: Qt refuses a second layout
// on a widget that has one.
QVBoxLayout* ViewController::makePanelLayout(const QString& title) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    auto* heading = new QLabel(title, this);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    layout->addWidget(heading);
    return layout;
}

// Panels deleted here do not go through forget, so they emit no dismissed signal.
ViewController::~ViewController() {
    if (filteringApplication_) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
    // Presented panels are children of this controller's window, not of the controller; take
    // them along so that none outlives its presenter.
    for (const QPointer<ViewController>& controller : presented_) {
        if (controller) {
            // Events sent while the panel is torn down must not come back to a presenter that is
            // itself being destroyed.
            controller->removeEventFilter(this);
            delete controller.data();
        }
    }
}

QWidget* ViewController::view() {
    loadViewIfNeeded();
    return this;
}

// Builds the contents at most once. loading_ stops recursion when loadView itself calls view(),
// and viewLoaded_ is set before viewDidLoad so that the hook can use view() freely.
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

// Resizes at once and also tells the surrounding layout that the size hint has changed, since
// sizeHint returns this value.
void ViewController::setPreferredContentSize(const QSize& size) {
    preferredContentSize_ = size;
    resize(size);
    updateGeometry();
}

QSize ViewController::sizeHint() const {
    // QSize counts 0 by 0 as valid, so only a negative dimension falls back to the hint of the
    // widget's layout.
    return preferredContentSize_.isValid() ? preferredContentSize_ : QWidget::sizeHint();
}

void ViewController::setTitle(const QString& title) {
    // Setting the same title again emits nothing.
    if (title_ == title) {
        return;
    }
    title_ = title;
    if (isWindow()) {
        setWindowTitle(title);
    }
    emit titleChanged(title);
}

// Registration shared by both kinds of presentation; the controller must not be null. Callers
// reparent it first, because setParent hides a widget and, with the filter already installed, that
// Hide would count as a dismissal.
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
    // A title set while the controller was not a window never reached the window title, so it is
    // copied now.
    controller->setWindowTitle(controller->title());
    present(controller);
    // Read after present, which loads the view and with it the preferred size. A panel 500 wide
    // over a window at x 100 and 800 wide starts at 100 + (800 - 500) / 2 = 250.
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
                                      Qt::Edge preferredEdge, std::function<QRect()> area) {
    if (!controller) {
        return;
    }
    // Being a plain child of this view, not a window, is what isPopover later recognises.
    controller->setParent(this, Qt::Widget);
    Appearance::applyPanelStyle(controller);
    controller->popoverAnchor_ = anchor ? anchor : this;
    controller->popoverAnchorRect_ = anchorRect;
    controller->popoverEdge_ = preferredEdge;
    controller->popoverArea_ = std::move(area);
    present(controller);
    // Filters first, then placement, then show, so the panel first appears in its final position
    // and no later move of the anchor is missed.
    watchPopoverAnchors(true);
    placePopovers();
    controller->show();
    controller->raise();
}

// Computes the panel's frame from the preferred size, the anchor and the allowed area, all in the
// same coordinates. It picks a side, shrinks the panel to the room there, then centres it along
// the anchor's edge and pushes it back inside.
QRect ViewController::popoverFrame(const QSize& preferred, const QRect& anchor, Qt::Edge edge,
                                   const QRect& area) {
    // The part of area on one side of the anchor.
    const auto side = [&](Qt::Edge which) {
        QRect room = area;
        switch (which) {
            case Qt::TopEdge:
                // QRect::bottom() is the last row inside, hence the extra 1. With a gap of 4 and
                // an anchor top of 200, the room ends at row 195 and rows 196 to 199 stay free.
                room.setBottom(std::min(area.bottom(), anchor.top() - kPopoverGap - 1));
                break;
            case Qt::BottomEdge:
                room.setTop(std::max(area.top(), anchor.bottom() + 1 + kPopoverGap));
                break;
            case Qt::LeftEdge:
                room.setRight(std::min(area.right(), anchor.left() - kPopoverGap - 1));
                break;
            case Qt::RightEdge:
                room.setLeft(std::max(area.left(), anchor.right() + 1 + kPopoverGap));
                break;
        }
        return room;
    };
    const bool vertical = edge == Qt::TopEdge || edge == Qt::BottomEdge;
    const auto extent = [vertical](const QSize& size) { return vertical ? size.height() : size.width(); };
    const Qt::Edge opposite = edge == Qt::TopEdge      ? Qt::BottomEdge
                              : edge == Qt::BottomEdge ? Qt::TopEdge
                              : edge == Qt::LeftEdge   ? Qt::RightEdge
                                                       : Qt::LeftEdge;
    // The preferred side when the panel fits there, else the roomier side; the whole area, over
    // the anchor, only when neither side leaves room for a useful panel.
    QRect room = side(edge);
    Qt::Edge placed = edge;
    // With a preferred height of 300, 200 free below and 250 above, a bottom popover moves above
    // and shrinks to 250. With only 150 above it stays below at 200.
    if (extent(room.size()) < extent(preferred) && extent(side(opposite).size()) > extent(room.size())) {
        room = side(opposite);
        placed = opposite;
    }
    // The room can even be negative here, when the anchor lies at or beyond the edge of the area.
    if (extent(room.size()) < std::min(extent(preferred), kPopoverSmallest)) {
        room = area;
    }
    // Expanding to zero keeps the size from going negative when the area itself is empty.
    const QSize size = preferred.boundedTo(room.size()).expandedTo(QSize(0, 0));
    int x = anchor.center().x() - size.width() / 2;
    int y = anchor.center().y() - size.height() / 2;
    switch (placed) {
        case Qt::TopEdge:
            y = anchor.top() - kPopoverGap - size.height();
            break;
        case Qt::BottomEdge:
            y = anchor.bottom() + 1 + kPopoverGap;
            break;
        case Qt::LeftEdge:
            x = anchor.left() - kPopoverGap - size.width();
            break;
        case Qt::RightEdge:
            x = anchor.right() + 1 + kPopoverGap;
            break;
    }
    // In a room from 0 with width 400, a panel 100 wide centred on 380 would start at 330 and is
    // pulled back to 300. The inner max keeps the upper bound from falling below the lower one,
    // which std::clamp does not allow.
    x = std::clamp(x, room.left(), std::max(room.left(), room.left() + room.width() - size.width()));
    y = std::clamp(y, room.top(), std::max(room.top(), room.top() + room.height() - size.height()));
    return {QPoint(x, y), size};
}

// The window test matters when this controller is itself the window: a modal panel then has it as
// parent too. Null gives false, so callers can pass list entries whose panel is gone.
bool ViewController::isPopover(const ViewController* controller) const {
    return controller && controller->presenter_ == this && controller->parentWidget() == this &&
           !controller->isWindow();
}

bool ViewController::hasPopover() const {
    return std::any_of(presented_.begin(), presented_.end(),
                       [this](const QPointer<ViewController>& c) { return isPopover(c); });
}

void ViewController::placePopovers() {
    // Cleared first, so a queued placement that has not run yet finds nothing left to do.
    placementPending_ = false;
    for (const QPointer<ViewController>& controller : presented_) {
        if (!isPopover(controller)) {
            continue;
        }
        // An anchor destroyed while its popover is open is replaced by this view.
        QWidget* anchor = controller->popoverAnchor_ ? controller->popoverAnchor_.data() : this;
        const QRect local =
            controller->popoverAnchorRect_.isEmpty() ? anchor->rect() : controller->popoverAnchorRect_;
        // The anchor may sit deep in nested views, so its corner goes through global coordinates
        // into this view's own.
        const QRect anchorArea(mapFromGlobal(anchor->mapToGlobal(local.topLeft())), local.size());
        const QRect margins =
            rect().marginsRemoved(QMargins(kPopoverMargin, kPopoverMargin, kPopoverMargin, kPopoverMargin));
        // Whatever the area asks for, the panel stays inside this view.
        const QRect area =
            (controller->popoverArea_ ? controller->popoverArea_() : margins).intersected(rect());
        controller->setGeometry(
            popoverFrame(controller->sizeHint(), anchorArea, controller->popoverEdge_, area));
    }
}

// Gathers a burst of move, resize and layout events into one placement, run from the event loop
// after the current layout pass instead of in the middle of it.
void ViewController::placePopoversLater() {
    if (placementPending_) {
        return;
    }
    placementPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<ViewController>(this)] {
            if (self && self->placementPending_) {
                self->placePopovers();
            }
        },
        Qt::QueuedConnection);
}

// Rebuilds the watch list from scratch for the popovers now open; with false it only clears it.
// The application filter is then switched to match.
void ViewController::watchPopoverAnchors(bool watch) {
    for (const QPointer<QWidget>& widget : watchedForPlacement_) {
        if (widget) {
            widget->removeEventFilter(this);
        }
    }
    watchedForPlacement_.clear();
    if (watch) {
        // The anchor and each view between it and this one: a move of any of them moves the
        // anchor in this view.
        for (const QPointer<ViewController>& controller : presented_) {
            if (!isPopover(controller)) {
                continue;
            }
            for (QWidget* widget = controller->popoverAnchor_; widget; widget = widget->parentWidget()) {
                if (!watchedForPlacement_.contains(widget)) {
                    widget->installEventFilter(this);
                    watchedForPlacement_.append(widget);
                }
                if (widget == this || widget->isWindow()) {
                    break;
                }
            }
        }
        // This view is watched even when no anchor chain reaches it, because its own resize
        // changes the area available to the panels.
        if (!watchedForPlacement_.contains(this)) {
            installEventFilter(this);
            watchedForPlacement_.append(this);
        }
    }
    // Presses and keys anywhere in the application are looked at while a popover is open
    // and until the release of a press that closed one.
    const bool filter = watch || swallowRelease_;
    // Touches the application filter only on a change of state, so repeated calls are harmless.
    if (filter != filteringApplication_) {
        filteringApplication_ = filter;
        if (filter) {
            QCoreApplication::instance()->installEventFilter(this);
        } else {
            QCoreApplication::instance()->removeEventFilter(this);
        }
    }
}

// Ignores null and controllers presented by someone else, which also makes a second call for the
// same panel do nothing.
void ViewController::dismissViewController(ViewController* controller) {
    if (!controller || controller->presenter_ != this) {
        return;
    }
    // Must precede close(): once presenter_ is cleared, the Hide that close() causes no longer
    // matches in eventFilter, and dismissed is not emitted twice.
    forget(controller);
    controller->close();
    // Deferred because the call may come from a control inside the panel, whose handler is still
    // running.
    controller->deleteLater();
}

// A presented controller goes through its presenter, so the bookkeeping there stays right. One
// that is neither presented nor a window is left alone.
void ViewController::dismiss() {
    if (presenter_) {
        presenter_->dismissViewController(this);
    } else if (isWindow()) {
        close();
    }
}

// Returns a copy without deleted entries, so callers can dismiss panels while looping over it.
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
    // Taken before presenter_ is cleared, since isPopover tests it.
    const bool wasPopover = isPopover(controller);
    presented_.removeAll(QPointer<ViewController>(controller));
    controller->presenter_ = nullptr;
    if (wasPopover) {
        watchPopoverAnchors(hasPopover());
    }
    // Emitted last, when the presenter's list and filters are already up to date; the panel still
    // exists at this point.
    emit controller->dismissed();
}

// Decides what a press does while popovers are open, and returns true when it must not reach its
// target. A press inside any one of them leaves them all open, so the loop only collects and
// closes nothing yet.
bool ViewController::takePressForPopover(QWidget* target, QMouseEvent* press) {
    // Menus, the lists of pop-up buttons and other windows are not the popover's business.
    if (target->window() != window()) {
        return false;
    }
    const QPoint global = press->globalPosition().toPoint();
    QList<ViewController*> popovers;
    for (const QPointer<ViewController>& controller : presented_) {
        if (!isPopover(controller)) {
            continue;
        }
        if (controller->rect().contains(controller->mapFromGlobal(global))) {
            return false;
        }
        popovers.append(controller);
    }
    // Only a button of this window gets the press: a click on the popover's own button just
    // closes it, and a click anywhere else only closes it.
    QWidget* hit = target;
    // The press may land on a child of a button, so the search climbs to the nearest enclosing
    // button or the window.
    while (hit && !hit->isWindow() && !qobject_cast<QAbstractButton*>(hit)) {
        hit = hit->parentWidget();
    }
    auto* button = qobject_cast<QAbstractButton*>(hit);
    const bool onAnchor = std::any_of(popovers.begin(), popovers.end(), [button](ViewController* popover) {
        return button && popover->popoverAnchor_ == button;
    });
    const bool passOn = button && !onAnchor && button->isEnabled();
    // Set first, so that the application filter stays while the popovers go.
    swallowRelease_ = !passOn;
    for (ViewController* popover : popovers) {
        dismissViewController(popover);
    }
    return !passOn;
}

// Serves three filters at once: the application's, the watched anchors' and the presented panels'.
// One event can therefore arrive twice, through the application and again through the widget.
bool ViewController::eventFilter(QObject* watched, QEvent* event) {
    // The application filter also sees objects that are not widgets, such as native window
    // objects; they give null here and are passed over.
    auto* widget = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (widget && hasPopover() && takePressForPopover(widget, static_cast<QMouseEvent*>(event))) {
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (widget && swallowRelease_) {
                // Cleared before the call below, which would otherwise keep the application filter
                // installed.
                swallowRelease_ = false;
                watchPopoverAnchors(hasPopover());
                return true;
            }
            break;
        case QEvent::KeyPress:
            // Escape closes all popovers of this view together, but only when typed in this
            // window, so an open dialog keeps its own Escape.
            if (widget && widget->window() == window() && hasPopover() &&
                static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                for (ViewController* controller : presentedViewControllers()) {
                    if (isPopover(controller)) {
                        dismissViewController(controller);
                    }
                }
                return true;
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::LayoutRequest:
            if (widget && watchedForPlacement_.contains(widget)) {
                placePopoversLater();
            }
            break;
        default:
            break;
    }
    auto* controller = qobject_cast<ViewController*>(watched);
    if (controller && isPopover(controller)) {
        // What the panel's own controls leave stays in the panel: a turn of the wheel at the
        // end of its list or a click on its background does not reach the screen behind it.
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
                event->accept();
                return true;
            default:
                break;
        }
    }
    // A presented panel that left the screen another way than through dismissViewController:
    // its window's close button, or its own close().
    if (event->type() == QEvent::Hide && controller && controller->presenter_ == this &&
        controller->isHidden()) {
        // isHidden() is true only for a panel hidden itself, not for one that vanished because a
        // parent was hidden; such a popover stays presented and returns with its parent.
        forget(controller);
        controller->deleteLater();
    }
    return QWidget::eventFilter(watched, event);
}

// Loads the contents for a controller shown directly, without view() or a presentation.
void ViewController::showEvent(QShowEvent* event) {
    loadViewIfNeeded();
    // Spontaneous events come from the window system, for example on restoring a minimised window,
    // and do not count as appearing. appeared_ makes the appear and disappear hooks alternate
    // strictly.
    if (!event->spontaneous() && !appeared_) {
        appeared_ = true;
        viewWillAppear();
    }
    QWidget::showEvent(event);
}

void ViewController::hideEvent(QHideEvent* event) {
    // A hide without an earlier counted show calls no hook.
    if (!event->spontaneous() && appeared_) {
        appeared_ = false;
        viewWillDisappear();
    }
    QWidget::hideEvent(event);
}
