// Where the player's panels open, and how they look: inside the window at every size, above the
// bottom bar at their button, scrolling when the room is short, and in the bars' dark style.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <sstream>

#include "files/LocalFile.h"
#include "media/MediaPlayer.h"
#include "player/PlayerViewController.h"
#include "player/playlist/PlayerListViewController.h"
#include "player/settings/DanmakuSettingViewController.h"
#include "player/settings/MediaSettingViewController.h"
#include "player/ui/PlayerUIBottomView.h"
#include "player/ui/PlayerUIView.h"
#include "support/MediaFixtures.h"
#include "support/TestProfile.h"
#include "ui/Appearance.h"
#include "ui/Button.h"
#include "ui/TableView.h"
#include "ui/WindowController.h"

namespace {

using tovalu::test::TestProfile;
using tovalu::test::waitUntil;

// The player as the application shows it: the content of a window with a menu bar.
class PlayerPanelsTest : public testing::Test {
protected:
    void SetUp() override {
        MediaPlayer::setInstanceArguments({QStringLiteral("--aout=dummy")});
        screen = new PlayerViewController(PlayerServices::shared());
        windows.setContentViewController(screen);
        window = windows.window();
        window->setMenuBar(new QMenuBar);
        window->menuBar()->addMenu(QStringLiteral("文件"));
        windows.showWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // Enough entries, with long names, that the play list has to scroll.
        const QString folder = TestProfile::makeDir(QStringLiteral("videos"));
        for (int i = 1; i <= 30; ++i) {
            const QString name =
                QStringLiteral("%1/[字幕组] 一个名字相当长的动画 第%2话 [1080p].mkv").arg(folder).arg(i);
            screen->player()->add(LocalFile::make(QUrl::fromLocalFile(name)));
        }
    }

    PlayerUIBottomView* bar() { return screen->uiView()->bottomView(); }

    // Resizes the window (an empty size: to its smallest) and waits until the screen has it.
    bool resizeWindow(QSize size) {
        if (size.isEmpty()) {
            size = window->minimumSizeHint();
        }
        window->resize(size);
        return waitUntil(
            [&] { return window->size() == size && screen->uiView()->size() == screen->size(); });
    }

    // What is wrong with where panel lies, in words; empty when nothing is.
    std::string misplacement(QWidget* panel, QWidget* button) {
        std::ostringstream wrong;
        const QRect frame(panel->mapTo(window, QPoint(0, 0)), panel->size());
        const QRect inside(screen->mapTo(window, QPoint(0, 0)), screen->size());
        const int barTop = bar()->mapTo(window, QPoint(0, 0)).y();
        const QRect anchor(button->mapTo(window, QPoint(0, 0)), button->size());
        if (!panel->isVisible()) wrong << "hidden; ";
        if (!inside.contains(frame)) wrong << "not inside the window; ";
        if (frame.bottom() >= barTop) wrong << "over the bar; ";
        if (barTop - frame.bottom() > 16) wrong << "far above the bar; ";
        if (anchor.center().x() < frame.left() || anchor.center().x() > frame.right())
            wrong << "not over its button; ";
        if (frame.height() < 100) wrong << "too small to use; ";
        return wrong.str();
    }

    // Scrolls panel's list to its last row; empty when that row then shows whole inside the panel.
    std::string lastRowUnreachable(QWidget* panel) {
        auto* table = panel->findChild<TableView*>();
        if (!table || table->rowCount() == 0) return "no rows";
        const QModelIndex last = table->model()->index(table->rowCount() - 1, 0);
        table->scrollTo(last, QAbstractItemView::PositionAtBottom);
        const QRect row = table->visualRect(last);
        const QRect shown(table->viewport()->mapTo(panel, row.topLeft()), row.size());
        const QRect viewport(table->viewport()->mapTo(panel, QPoint(0, 0)), table->viewport()->size());
        if (!viewport.contains(shown)) return "the last row stays out of sight";
        if (!panel->rect().contains(viewport)) return "the list is cut by the panel";
        return {};
    }

    WindowController windows;
    PlayerViewController* screen = nullptr;
    QMainWindow* window = nullptr;
};

struct Panel {
    const char* name;
    std::function<Button*(PlayerUIBottomView*)> button;
};

const Panel kPanels[] = {
    {"DanmakuSettingViewController", [](PlayerUIBottomView* bar) { return bar->danmakuSettingButton(); }},
    {"MediaSettingViewController", [](PlayerUIBottomView* bar) { return bar->mediaSettingButton(); }},
    {"PlayerListViewController", [](PlayerUIBottomView* bar) { return bar->playerListButton(); }},
};

struct WindowSize {
    const char* name;
    QSize size;  // empty: the window's smallest
};

const WindowSize kSizes[] = {
    // The smallest window: the panels shrink to the room above the bar and scroll.
    {"smallest", QSize()},
    // The window as it first opens.
    {"default", QSize(800, 619)},
    {"1280x720", QSize(1280, 720)},
    // Wider than the panels are tall: they keep their own size, at their buttons.
    {"1920x1080", QSize(1920, 1080)},
    // As narrow as the window goes, and tall: the panels keep to the width.
    {"narrow and tall", QSize(PlayerViewController::kMinimumSize.width(), 1000)},
};

}  // namespace

TEST_F(PlayerPanelsTest, EveryPanelOpensInsideTheWindowAtItsButtonAboveTheBarAtEverySize) {
    for (const Panel& panel : kPanels) {
        for (std::size_t i = 0; i < std::size(kSizes); ++i) {
            const WindowSize& size = kSizes[i];
            const std::string what = std::string(panel.name) + " at " + size.name;
            ASSERT_TRUE(resizeWindow(size.size)) << what;
            Button* button = panel.button(bar());
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                              button->mapTo(window, button->rect().center()));
            ASSERT_EQ(screen->presentedViewControllers().size(), 1) << what;
            QPointer<ViewController> open = screen->presentedViewControllers().first();
            EXPECT_STREQ(open->metaObject()->className(), panel.name);
            std::string wrong;
            EXPECT_TRUE(waitUntil([&] { return (wrong = misplacement(open, button)).empty(); }))
                << what << ": " << wrong;
            EXPECT_EQ(lastRowUnreachable(open), "") << what;

            // Resized while open, to the next size in the table: it follows.
            const WindowSize& next = kSizes[(i + 1) % std::size(kSizes)];
            const std::string resized = what + ", then resized to " + next.name;
            ASSERT_TRUE(resizeWindow(next.size)) << resized;
            EXPECT_TRUE(waitUntil([&] { return (wrong = misplacement(open, button)).empty(); }))
                << resized << ": " << wrong;
            EXPECT_EQ(lastRowUnreachable(open), "") << resized;

            screen->dismissPresentedPanels();
            ASSERT_TRUE(waitUntil([&] { return open.isNull(); })) << what;
        }
    }
}

TEST_F(PlayerPanelsTest, EveryPanelWearsTheBarsDarkStyleAndShowsItsTextsWhole) {
    ASSERT_TRUE(resizeWindow(QSize()));
    for (const Panel& panel : kPanels) {
        Button* button = panel.button(bar());
        button->click();
        ASSERT_EQ(screen->presentedViewControllers().size(), 1) << panel.name;
        ViewController* open = screen->presentedViewControllers().first();
        EXPECT_EQ(open->styleSheet(), Appearance::panelStyleSheet()) << panel.name;

        const QImage picture = open->grab().toImage();
        double lightness = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) lightness += QColor(picture.pixel(x, y)).lightnessF();
        }
        lightness /= double(picture.width()) * picture.height();
        EXPECT_LT(lightness, 0.35) << panel.name << ": a light panel over the dark bars";

        for (QLabel* label : open->findChildren<QLabel*>()) {
            if (!label->isVisibleTo(open) || label->text().isEmpty()) continue;
            const std::string text = label->text().toStdString();
            EXPECT_GT(label->palette().color(QPalette::WindowText).lightnessF(), 0.6)
                << panel.name << ": dark text on the dark ground: " << text;
            // Whole lines only: a name that wraps over lines is a list entry, not cut.
            if (label->wordWrap() || label->sizePolicy().hasHeightForWidth()) continue;
            EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()))
                << panel.name << ": cut short: " << text;
        }
        screen->dismissPresentedPanels();
    }
}

TEST_F(PlayerPanelsTest, EscapeClosesAPanelAndTheWheelOverItStaysInIt) {
    bar()->danmakuSettingButton()->click();
    ASSERT_EQ(screen->presentedViewControllers().size(), 1);
    QPointer<ViewController> open = screen->presentedViewControllers().first();
    auto* table = open->findChild<TableView*>();
    ASSERT_NE(table, nullptr);
    const int volume = screen->session()->volume();

    // Turned at the end of the list, the wheel neither scrolls further nor changes the volume.
    table->scrollToBottom();
    for (int turn = 0; turn < 3; ++turn) {
        const QPointF at = table->viewport()->rect().center();
        QWheelEvent wheel(at, table->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(table->viewport(), &wheel);
    }
    EXPECT_EQ(screen->session()->volume(), volume);

    QTest::keyClick(table, Qt::Key_Escape);
    EXPECT_TRUE(screen->presentedViewControllers().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return open.isNull(); }));
}
