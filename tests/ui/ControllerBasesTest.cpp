/*
 * Runs the window and view controller base classes on live widgets and reads back geometry,
 * visibility and ownership. Several tests hand a controller with a fixed preferred size to a
 * WindowController, show its window and then close, present or click. Closing and dismissing take
 * effect at once, but deletion may come later, so it is watched through QPointer guards and
 * QTRY_VERIFY, which keeps the event loop running. Tests that send clicks or keys first wait for
 * the window to be exposed or active, since the input travels through the window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "ui/ViewController.h"
#include "ui/WindowController.h"

namespace {

// Its loadView only states a size and adds no children, so the 400 by 300 seen in the tests comes
// from the preferred content size alone.
class SizedController : public ViewController {
protected:
    void loadView() override { setPreferredContentSize(QSize(400, 300)); }
};

// At 120 by 60 it leaves most of a 400 by 300 presenter uncovered, so the click test can still hit
// buttons and empty space while the panel is open.
class SmallController : public ViewController {
protected:
    void loadView() override { setPreferredContentSize(QSize(120, 60)); }
};

// A click as the window system delivers it: to the window, which finds the widget under it
// (QTest's widget clicks would reach the widget directly, past what watches the window).
void clickThroughWindow(QWidget* widget, QPoint at = QPoint()) {
    QWidget* top = widget->window();
    // A default QPoint is (0, 0) and counts as null, so the exact top left corner cannot be asked
    // for: it turns into the centre.
    const QPoint local = at.isNull() ? widget->rect().center() : at;
    // windowHandle() is null until the native window exists, so the window must have been shown
    // before this runs. The point has to be in the window's coordinates, hence mapTo.
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, local));
}

}  // namespace

TEST(ViewControllerTest, WithoutItsOwnLoadViewIsA500By500View) {
    ViewController controller;
    EXPECT_FALSE(controller.isViewLoaded());
    // The first call to view() triggers the loading, so the unloaded state has to be checked
    // before it.
    QWidget* view = controller.view();
    EXPECT_EQ(view, &controller);
    EXPECT_TRUE(controller.isViewLoaded());
    EXPECT_EQ(controller.size(), QSize(500, 500));
}

TEST(WindowControllerTest, CentresOverTheParentFrame) {
    // Half of the spare room goes on each side: 100 + (800 - 400) / 2 = 300 across and 100 + (600
    // - 300) / 2 = 250 down.
    EXPECT_EQ(WindowController::centeredOrigin(QRect(100, 100, 800, 600), QSize(400, 300)), QPoint(300, 250));

    QWidget parent;
    parent.setGeometry(100, 100, 800, 600);
    parent.show();
    WindowController controller;
    controller.setContentViewController(new SizedController);
    QMainWindow* window = controller.window();
    // Fixes the size after the content is in place, so that the arithmetic above applies to the
    // real window too.
    window->resize(400, 300);
    controller.showCentered(&parent);
    EXPECT_EQ(window->geometry().topLeft(), QPoint(300, 250));
    EXPECT_EQ(window->size(), QSize(400, 300));
    EXPECT_TRUE(window->isVisible());
}

TEST(WindowControllerTest, BuiltInCodeTitledClosableAndResizable) {
    WindowController controller;
    QMainWindow* window = controller.window();
    ASSERT_NE(window, nullptr);
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    // These are Qt's values for no limit at all, so the window can be resized freely.
    EXPECT_EQ(window->minimumSize(), QSize(0, 0));
    EXPECT_EQ(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    controller.setContentViewController(new SizedController);
    // A lower bound only: the window must make room for the preferred size but may come out
    // larger.
    EXPECT_GE(window->width(), 400);
    EXPECT_GE(window->height(), 300);
}

TEST(WindowControllerTest, ClosingRunsTheCallBackOrOnlyCloses) {
    WindowController withCallBack;
    int calls = 0;
    // A counter rather than a flag, so that a second call for the same close would show up.
    withCallBack.windowWillCloseCallBack = [&calls] { ++calls; };
    withCallBack.showWindow();
    withCallBack.close();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(withCallBack.window()->isVisible());

    // The callback stays unset here, so closing has to cope with nothing to call.
    WindowController without;
    without.showWindow();
    without.close();
    EXPECT_FALSE(without.window()->isVisible());
}

TEST(WindowControllerTest, ReleasedWindowIsGoneAfterClosing) {
    WindowController controller;
    controller.setReleasedWhenClosed(true);
    controller.setContentViewController(new SizedController);
    // The guard turns null when the content is deleted, which shows that it goes together with its
    // window.
    QPointer<ViewController> content = controller.contentViewController();
    controller.showWindow();
    controller.close();
    // Deletion may wait for the event loop, so this polls. The content is then checked without any
    // further waiting, so it must be gone by the time window() is null.
    QTRY_VERIFY(controller.window() == nullptr);
    EXPECT_TRUE(content.isNull());
}

TEST(WindowControllerTest, FrameAutosaveRestoresTheLastFrame) {
    {
        // The scope destroys the first controller before the second is built, so the frame has to
        // outlive the controller that saved it.
        WindowController first;
        first.setFrameAutosaveName(QStringLiteral("MainWindow"));
        first.setContentViewController(new SizedController);
        first.showWindow();
        first.window()->setGeometry(50, 60, 640, 480);
        first.close();
    }
    // The autosave name itself serves as the settings key.
    EXPECT_TRUE(
        QSettings(QStringLiteral("Tovalu"), QStringLiteral("Tovalu")).contains(QStringLiteral("MainWindow")));

    WindowController second;
    second.setFrameAutosaveName(QStringLiteral("MainWindow"));
    second.setContentViewController(new SizedController);
    // Read without showing the window: the stored 640 by 480 wins over the content's preferred 400
    // by 300, although the content was set after the name.
    EXPECT_EQ(second.window()->size(), QSize(640, 480));
}

TEST(ViewControllerTest, PresentedPanelsAreOwnedUntilDismissed) {
    WindowController windowController;
    auto* presenter = new SizedController;
    windowController.setContentViewController(presenter);
    windowController.showWindow();

    auto* modal = new SizedController;
    modal->setTitle(QStringLiteral("设置"));
    // The call returns while the panel is still open, so the checks below run against a live
    // panel.
    presenter->presentAsModalWindow(modal);
    EXPECT_TRUE(modal->isWindow());
    EXPECT_TRUE(modal->isVisible());
    EXPECT_EQ(modal->windowTitle(), QStringLiteral("设置"));
    EXPECT_EQ(modal->presentingViewController(), presenter);

    auto* popover = new SizedController;
    presenter->presentAsPopover(popover, presenter);
    // A popover is a panel inside the presenter, not a window of its own.
    EXPECT_FALSE(popover->isWindow());
    EXPECT_EQ(popover->parentWidget(), presenter);
    // Panels are listed in the order they were presented. The size is asserted because the next
    // line indexes the list.
    ASSERT_EQ(presenter->presentedViewControllers().size(), 2);
    EXPECT_EQ(presenter->presentedViewControllers().at(0), modal);

    // Guards are taken while both panels are alive, as the raw pointers cannot be tested once the
    // panels are deleted.
    QPointer<ViewController> modalGuard(modal);
    QPointer<ViewController> popoverGuard(popover);
    popover->dismiss();
    // The panel leaves the list before dismiss() returns; only its deletion may lag behind.
    EXPECT_EQ(presenter->presentedViewControllers(), QList<ViewController*>{modal});
    QTRY_VERIFY(popoverGuard.isNull());

    // Its window's close button dismisses a modal panel as well.
    modal->close();
    EXPECT_TRUE(presenter->presentedViewControllers().isEmpty());
    QTRY_VERIFY(modalGuard.isNull());
}

TEST(ViewControllerTest, AClickOnAnotherButtonClosesThePopoverAndPressesThatButton) {
    WindowController windowController;
    auto* presenter = new SizedController;
    windowController.setContentViewController(presenter);
    // Makes sure loadView has run before the buttons become children of the presenter.
    presenter->view();
    QStringList opened;
    QList<QPushButton*> buttons;
    for (const char* name : {"danmaku", "media"}) {
        auto* button = new QPushButton(QString::fromLatin1(name), presenter);
        // size() is the count before this button is appended, so the buttons start at x = 20 and x
        // = 170 with a 50 pixel gap between them.
        button->setGeometry(20 + 150 * buttons.size(), 220, 100, 30);
        QObject::connect(button, &QPushButton::clicked, presenter, [&opened, presenter, button] {
            // Records each press that reaches a button, so a click swallowed by closing the panel
            // would show as a missing name.
            opened << button->text();
            presenter->presentAsPopover(new SmallController, button);
        });
        buttons << button;
    }
    windowController.showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(presenter->window()));
    const auto openPanels = [presenter] { return presenter->presentedViewControllers().size(); };

    clickThroughWindow(buttons[0]);
    ASSERT_EQ(openPanels(), 1);
    QPointer<ViewController> first = presenter->presentedViewControllers().first();
    EXPECT_TRUE(first->isVisible());

    // One click: the open panel closes and the other one opens.
    clickThroughWindow(buttons[1]);
    EXPECT_EQ(opened.join(',').toStdString(), "danmaku,media");
    ASSERT_EQ(openPanels(), 1);
    // Holds whether the old panel is already deleted, when data() is null, or is still waiting for
    // its deletion.
    EXPECT_NE(presenter->presentedViewControllers().first(), first.data());
    EXPECT_TRUE(presenter->presentedViewControllers().first()->isVisible());
    QTRY_VERIFY(first.isNull());

    // The open panel's own button only closes it.
    clickThroughWindow(buttons[1]);
    EXPECT_EQ(openPanels(), 0);

    // A click beside the buttons only closes the panel.
    clickThroughWindow(buttons[0]);
    ASSERT_EQ(openPanels(), 1);
    // This point is clear of both buttons, which end at x = 269 and begin at y = 220.
    clickThroughWindow(presenter, QPoint(350, 50));
    EXPECT_EQ(openPanels(), 0);
    // Five clicks but three names: the click on the open panel's own button and the one beside the
    // buttons pressed nothing.
    EXPECT_EQ(opened.join(',').toStdString(), "danmaku,media,danmaku");
}

TEST(WindowControllerTest, FullScreenHidesTheMenuBarAndItsShortcutsStillWork) {
    WindowController controller;
    QMainWindow* window = controller.window();
    auto* bar = new QMenuBar;
    QAction* quit = bar->addMenu(QStringLiteral("App"))->addAction(QStringLiteral("Quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QSignalSpy triggered(quit, &QAction::triggered);
    window->setMenuBar(bar);
    window->resize(400, 300);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(bar->isVisible());

    window->showFullScreen();
    EXPECT_FALSE(bar->isVisible());
    window->activateWindow();
    // Shortcuts are matched against the active window, so the keys must not be sent earlier.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Qt ignores the shortcut of an action that sits only in hidden widgets, so hiding the bar
    // must leave the action reachable in some other way.
    QTest::keySequence(window, quit->shortcut());
    EXPECT_EQ(triggered.count(), 1);

    window->showNormal();
    EXPECT_TRUE(bar->isVisible());
}
