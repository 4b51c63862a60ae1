#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>

class QMouseEvent;
class QVBoxLayout;

// Base of the player screen and of every panel. The controller is its own view: a QWidget
// whose content is built once, on the first call of view() (or when it is first shown):
// loadView() gives it its size, viewDidLoad() adds its children.
//
// A controller presents other controllers as modal windows or as transient popovers and
// owns them while they are shown; a presented controller is deleted once it is dismissed
// (by dismissViewController, by dismiss(), by its window's close button or, for a popover,
// by a click outside it).
class ViewController : public QWidget {
    Q_OBJECT

public:
    explicit ViewController(QWidget* parent = nullptr);
    ~ViewController() override;

    // The view, loaded on first use.
    QWidget* view();
    bool isViewLoaded() const { return viewLoaded_; }
    void loadViewIfNeeded();

    // The size loadView gave the view; what a window that shows the controller starts with.
    QSize preferredContentSize() const { return preferredContentSize_; }
    void setPreferredContentSize(const QSize& size);
    QSize sizeHint() const override;

    // The title of the panel (its window shows it when the presenter says so).
    QString title() const { return title_; }
    void setTitle(const QString& title);

    // Shows controller in a window of its own that blocks this controller's window until it is
    // dismissed. This controller takes ownership.
    void presentAsModalWindow(ViewController* controller);
    // Shows controller as a panel inside this controller's view, next to anchorRect (in
    // anchor's coordinates; an empty rect stands for the whole anchor) on the preferred edge,
    // and within `area` (in this controller's coordinates; by default this view less a margin).
    // The panel is never larger than the area, so a tall one scrolls rather than leaving the
    // window; it wears the panels' shared style and is placed again, within the area as it is
    // then, whenever this view or the anchor moves or changes size. A click outside it or
    // Escape dismisses it; a click on another button of this window presses that button as
    // well, so one click switches from one panel to another (a click on the anchor only
    // dismisses). This controller takes ownership.
    void presentAsPopover(ViewController* controller, QWidget* anchor, const QRect& anchorRect = QRect(),
                          Qt::Edge preferredEdge = Qt::TopEdge, std::function<QRect()> area = {});
    // Where a popover of the preferred size goes: on the preferred edge of anchor, kPopoverGap
    // away (on the other edge when the panel does not fit and there is more room there), cut
    // to the room on that side and shifted into it. All in one coordinate system.
    static QRect popoverFrame(const QSize& preferred, const QRect& anchor, Qt::Edge edge, const QRect& area);
    static constexpr int kPopoverGap = 6;
    static constexpr int kPopoverMargin = 8;
    // Less room than this beside the anchor, and the popover may cover it.
    static constexpr int kPopoverSmallest = 80;
    // Closes a controller presented by this one and deletes it later.
    void dismissViewController(ViewController* controller);
    // Asks the presenter to dismiss this controller; a controller nobody presents is closed.
    void dismiss();

    // Controllers presented now, in the order they were presented.
    QList<ViewController*> presentedViewControllers() const;
    ViewController* presentingViewController() const { return presenter_; }

signals:
    void titleChanged(const QString& title);
    void dismissed();

protected:
    // Builds the view's frame: by default a plain view of 500 × 500.
    virtual void loadView();
    virtual void viewDidLoad() {}
    // The view is about to be shown or to leave the screen (not on minimising).
    virtual void viewWillAppear() {}
    virtual void viewWillDisappear() {}

    // A panel's column: the layout every panel of the player uses, headed by its title in bold.
    QVBoxLayout* makePanelLayout(const QString& title);

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void present(ViewController* controller);
    void forget(ViewController* controller);
    bool isPopover(const ViewController* controller) const;
    // Puts every popover where its anchor and area say, now or once the events in hand (a
    // resize lays the screen out in several steps) are through.
    void placePopovers();
    void placePopoversLater();
    void watchPopoverAnchors(bool watch);
    // A press while a popover is open: outside it, in this window, it closes the popover and
    // only a button other than the popover's anchor still gets it. True when it is taken.
    bool takePressForPopover(QWidget* target, QMouseEvent* press);
    bool hasPopover() const;

    bool viewLoaded_ = false;
    bool loading_ = false;
    bool appeared_ = false;
    QSize preferredContentSize_;
    QString title_;
    QPointer<ViewController> presenter_;
    // While this controller is presented as a popover: what it is anchored at and the room it
    // may take in its presenter.
    QPointer<QWidget> popoverAnchor_;
    QRect popoverAnchorRect_;
    Qt::Edge popoverEdge_ = Qt::TopEdge;
    std::function<QRect()> popoverArea_;
    QList<QPointer<ViewController>> presented_;
    // The widgets between popover anchors and this view whose moves are watched.
    QList<QPointer<QWidget>> watchedForPlacement_;
    bool placementPending_ = false;
    bool filteringApplication_ = false;
    // The release that ends a press taken to close a popover is taken as well.
    bool swallowRelease_ = false;
};
