#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

class QMouseEvent;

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
    // Shows controller in a popup next to anchorRect (in anchor's coordinates; an empty rect
    // stands for its top-left point), on the preferred edge when there is room, else on the
    // opposite one. A click outside the popup dismisses it; when the click is on another
    // button of this window, that button is pressed as well, so one click switches from one
    // panel to another (a click on the anchor only dismisses). This controller takes
    // ownership.
    void presentAsPopover(ViewController* controller, QWidget* anchor, const QRect& anchorRect = QRect(),
                          Qt::Edge preferredEdge = Qt::TopEdge);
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

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void present(ViewController* controller);
    void forget(ViewController* controller);
    // A press outside the popover closes it and, on another button of this window, is
    // delivered to that button. False when the press is inside the popover.
    bool passOnClosingPress(ViewController* popover, QMouseEvent* press);

    bool viewLoaded_ = false;
    bool loading_ = false;
    bool appeared_ = false;
    QSize preferredContentSize_;
    QString title_;
    QPointer<ViewController> presenter_;
    // The widget a popover is anchored at, while it is presented as one.
    QPointer<QWidget> popoverAnchor_;
    QList<QPointer<ViewController>> presented_;
};
