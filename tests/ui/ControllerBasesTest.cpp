#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "ui/ViewController.h"
#include "ui/WindowController.h"

namespace {

class SizedController : public ViewController {
protected:
    void loadView() override { setPreferredContentSize(QSize(400, 300)); }
};

}  // namespace

TEST(ViewControllerTest, WithoutItsOwnLoadViewIsA500By500View) {
    ViewController controller;
    EXPECT_FALSE(controller.isViewLoaded());
    QWidget* view = controller.view();
    EXPECT_EQ(view, &controller);
    EXPECT_TRUE(controller.isViewLoaded());
    EXPECT_EQ(controller.size(), QSize(500, 500));
}

TEST(WindowControllerTest, CentresOverTheParentFrame) {
    EXPECT_EQ(WindowController::centeredOrigin(QRect(100, 100, 800, 600), QSize(400, 300)), QPoint(300, 250));

    QWidget parent;
    parent.setGeometry(100, 100, 800, 600);
    parent.show();
    WindowController controller;
    controller.setContentViewController(new SizedController);
    QMainWindow* window = controller.window();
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
    EXPECT_EQ(window->minimumSize(), QSize(0, 0));
    EXPECT_EQ(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    controller.setContentViewController(new SizedController);
    EXPECT_GE(window->width(), 400);
    EXPECT_GE(window->height(), 300);
}

TEST(WindowControllerTest, ClosingRunsTheCallBackOrOnlyCloses) {
    WindowController withCallBack;
    int calls = 0;
    withCallBack.windowWillCloseCallBack = [&calls] { ++calls; };
    withCallBack.showWindow();
    withCallBack.close();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(withCallBack.window()->isVisible());

    WindowController without;
    without.showWindow();
    without.close();
    EXPECT_FALSE(without.window()->isVisible());
}

TEST(WindowControllerTest, ReleasedWindowIsGoneAfterClosing) {
    WindowController controller;
    controller.setReleasedWhenClosed(true);
    controller.setContentViewController(new SizedController);
    QPointer<ViewController> content = controller.contentViewController();
    controller.showWindow();
    controller.close();
    QTRY_VERIFY(controller.window() == nullptr);
    EXPECT_TRUE(content.isNull());
}

TEST(WindowControllerTest, FrameAutosaveRestoresTheLastFrame) {
    {
        WindowController first;
        first.setFrameAutosaveName(QStringLiteral("MainWindow"));
        first.setContentViewController(new SizedController);
        first.showWindow();
        first.window()->setGeometry(50, 60, 640, 480);
        first.close();
    }
    EXPECT_TRUE(
        QSettings(QStringLiteral("Tovalu"), QStringLiteral("Tovalu")).contains(QStringLiteral("MainWindow")));

    WindowController second;
    second.setFrameAutosaveName(QStringLiteral("MainWindow"));
    second.setContentViewController(new SizedController);
    EXPECT_EQ(second.window()->size(), QSize(640, 480));
}

TEST(ViewControllerTest, PresentedPanelsAreOwnedUntilDismissed) {
    WindowController windowController;
    auto* presenter = new SizedController;
    windowController.setContentViewController(presenter);
    windowController.showWindow();

    auto* modal = new SizedController;
    modal->setTitle(QStringLiteral("设置"));
    presenter->presentAsModalWindow(modal);
    EXPECT_TRUE(modal->isWindow());
    EXPECT_TRUE(modal->isVisible());
    EXPECT_EQ(modal->windowTitle(), QStringLiteral("设置"));
    EXPECT_EQ(modal->presentingViewController(), presenter);

    auto* popover = new SizedController;
    presenter->presentAsPopover(popover, presenter);
    EXPECT_TRUE(popover->windowFlags().testFlag(Qt::Popup));
    ASSERT_EQ(presenter->presentedViewControllers().size(), 2);
    EXPECT_EQ(presenter->presentedViewControllers().at(0), modal);

    QPointer<ViewController> modalGuard(modal);
    QPointer<ViewController> popoverGuard(popover);
    popover->dismiss();
    EXPECT_EQ(presenter->presentedViewControllers(), QList<ViewController*>{modal});
    QTRY_VERIFY(popoverGuard.isNull());

    // Its window's close button dismisses a modal panel as well.
    modal->close();
    EXPECT_TRUE(presenter->presentedViewControllers().isEmpty());
    QTRY_VERIFY(modalGuard.isNull());
}
