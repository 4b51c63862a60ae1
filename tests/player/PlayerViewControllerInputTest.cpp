// The player screen: keys, the wheel, the pointer, panels, drops and picked files.
#include <cmath>

#include "PlayerViewControllerFixture.h"
#include "player/ui/PlayerSlider.h"

using namespace tovalu::test;

TEST_F(PlayerViewControllerTest, PickedFilesAreRoutedByKind) {
    const FileRef video = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    writeFile(folder + "/picked.XML", kLocalDanmaku);
    writeFile(folder + "/picked.srt", "1\n00:00:00,000 --> 00:00:09,000\nline\n");
    serve({episode(video, 1001, {})});
    ASSERT_TRUE(playAndWait([&] { controller->session()->openFiles({video}); }));
    const int requests = matchRequests();

    // A cancelled dialog: nothing.
    controller->handlePickedFiles(Error(QStringLiteral("LocalError"), 2, QStringLiteral("选择文件失败")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(hudTexts(HudView::Kind::error).isEmpty());

    // One danmaku file: loaded without restarting playback.
    controller->handlePickedFiles(FileList{LocalFile::make(QUrl::fromLocalFile(folder + "/picked.XML"))});
    ASSERT_TRUE(waitUntil([&] { return controller->session()->danmakuDic().count(3) == 1; }));
    EXPECT_TRUE(hudTexts(HudView::Kind::message).contains(QStringLiteral("加载本地弹幕成功！")));

    // One subtitle file: attached to the playing video.
    controller->handlePickedFiles(FileList{LocalFile::make(QUrl::fromLocalFile(folder + "/picked.srt"))});
    ASSERT_TRUE(waitUntil([&] {
        return controller->player()->currentSubTitleFile() &&
               controller->player()->currentSubTitleFile()->name() == QStringLiteral("picked.srt");
    }));
    EXPECT_EQ(matchRequests(), requests);

    // Two files: both opened as media.
    const FileRef b = copyMedia(QStringLiteral("red-blue.mkv"), folder, QStringLiteral("b.mkv"));
    const FileRef c = copyMedia(QStringLiteral("two-tracks.mkv"), folder, QStringLiteral("c.mkv"));
    controller->handlePickedFiles(FileList{b, c});
    EXPECT_EQ(names(controller->session()->playList()), (QStringList{"a.mp4", "b.mkv", "c.mkv"}));
}

TEST_F(PlayerViewControllerTest, DanmakuAreaFollowsProportionAndSafeArea) {
    controller->resize(800, 600);
    QWidget* area = controller->danmakuArea();
    QWidget* view = controller->danmakuView();
    BaseView* canvas = controller->danmakuCanvas();
    DanmakuEngine* engine = controller->danmakuEngine();
    EXPECT_EQ(canvas->height(), 510);  // the bottom 15 % stays free for subtitles
    EXPECT_EQ(area->height(), 127);    // 25 % of the canvas
    // The renderer covers the canvas, so that bottom danmaku stand at its bottom; the area
    // bounds its scrolling lanes.
    EXPECT_EQ(view->geometry(), canvas->rect());
    EXPECT_DOUBLE_EQ(engine->scrollAreaProportion(), 127.0 / 510);

    // The screen follows the stored values, whoever stores them (a panel, the menu, tovalu-prefs).
    Preferences::shared().danmakuStoreProportion.set(50);
    EXPECT_EQ(area->height(), 255);
    EXPECT_EQ(view->height(), 510);
    EXPECT_DOUBLE_EQ(engine->scrollAreaProportion(), 0.5);
    // The green flash shows the new extent.
    ASSERT_TRUE(bgColor(area).has_value());
    EXPECT_EQ(bgColor(area)->green(), 180);
    EXPECT_TRUE(waitUntil([&] { return !bgColor(area).has_value(); }, 3000));

    Preferences::shared().subtitleSafeArea.set(false);
    EXPECT_EQ(canvas->height(), 600);
    EXPECT_EQ(area->height(), 300);
    EXPECT_EQ(view->height(), 600);

    Preferences::shared().isShowDanmaku.set(false);
    EXPECT_TRUE(canvas->isHidden());
    Preferences::shared().isShowDanmaku.set(true);
    EXPECT_FALSE(canvas->isHidden());
    Preferences::shared().danmakuAlpha.set(0.4);
    EXPECT_DOUBLE_EQ(controller->danmakuEngine()->opacity(), 0.4);
    EXPECT_EQ(canvas->graphicsEffect(), nullptr);  // no off-screen pass over the whole area
    Preferences::shared().danmakuOffsetTime.set(3);
    EXPECT_DOUBLE_EQ(controller->danmakuEngine()->offsetTime(), 3.0);
}

TEST_F(PlayerViewControllerTest, KeysSeekToggleAndAreClamped) {
    const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    serve({episode(a, 1001, {})});
    ASSERT_TRUE(playAndWait([&] { controller->session()->openFiles({a}); }));
    MediaPlayer* player = controller->player();
    DanmakuEngine* engine = controller->danmakuEngine();
    ASSERT_TRUE(waitUntil([&] { return player->length() > 0 && player->isPlaying(); }));

    // Space pauses; the renderer follows the engine's status report.
    QTest::keyClick(controller.get(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return !player->isPlaying() && !engine->isStarted(); }));

    // At 3 s, Left lands at the start.
    controller->session()->seek(0.3);
    QTest::keyClick(controller.get(), Qt::Key_Left);
    EXPECT_NEAR(engine->time(), 0.0, 0.05);

    // Tab is consumed: the focus stays.
    controller->setFocus();
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(controller.get(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), focused);

    // Space again resumes.
    QTest::keyClick(controller.get(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return player->isPlaying() && engine->isStarted(); }));

    // Return toggles full screen.
    QTest::keyClick(controller.get(), Qt::Key_Return);
    EXPECT_TRUE(controller->window()->windowState().testFlag(Qt::WindowFullScreen));
    QTest::keyClick(controller.get(), Qt::Key_Return);
    EXPECT_FALSE(controller->window()->windowState().testFlag(Qt::WindowFullScreen));
}

TEST_F(PlayerViewControllerTest, TheWheelOverThePictureStepsTheKeptVolume) {
    // The volume kept from the last run is where the player starts.
    Preferences::shared().playerVolume.set(90);
    controller = std::make_unique<PlayerViewController>(PlayerServices::shared());
    controller->view();
    controller->show();
    EXPECT_EQ(controller->session()->volume(), 90);

    // A turn over the picture reaches the screen itself, since nothing over the picture takes
    // it (Qt passes only the window system's turns on to parents; tests/e2e/mpris.sh turns a
    // real wheel over the picture).
    QWidget* overPicture = controller.get();
    const auto turn = [&](QPoint angle, bool inverted) {
        const QPointF at = overPicture->rect().center();
        QWheelEvent event(at, overPicture->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, inverted);
        QApplication::sendEvent(overPicture, &event);
    };
    struct Case {
        const char* what;
        QPoint angle;
        bool inverted;
        int volume;
        QString hud;  // empty: no new message
    };
    const Case cases[] = {
        {"one notch away from the hand: one key step up", {0, 120}, false, 95, "音量 95%"},
        {"half a notch: not yet", {0, 60}, false, 95, ""},
        {"the other half completes it", {0, 60}, false, 100, "音量 100%"},
        {"past full stays full", {0, 120}, false, 100, "音量 100%"},
        {"one notch towards the hand: one step down", {0, -120}, false, 95, "音量 95%"},
        {"a half notch back, then the other way: the half is dropped", {0, 60}, false, 95, ""},
        {"", {0, -60}, false, 95, ""},
        {"natural scrolling reports the turn reversed", {0, -120}, true, 100, "音量 100%"},
        {"sideways turns are not the volume's", {120, 0}, false, 100, ""},
        {"five notches at once: five steps", {0, -600}, false, 75, "音量 75%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (HudView* hud : controller->findChildren<HudView*>()) {
            hud->dismiss(false);
        }
        turn(c.angle, c.inverted);
        EXPECT_EQ(controller->session()->volume(), c.volume);
        const QStringList shown = hudTexts(HudView::Kind::message);
        EXPECT_EQ(shown, c.hud.isEmpty() ? QStringList() : QStringList{c.hud});
    }
    EXPECT_EQ(Preferences::shared().playerVolume.get(), 75);

    // The keys step the same kept volume.
    QTest::keyClick(controller.get(), Qt::Key_Up);
    EXPECT_EQ(controller->session()->volume(), 80);
    EXPECT_EQ(Preferences::shared().playerVolume.get(), 80);

    // A stored value out of range (an older build, a hand-edited store) reads as the default,
    // as every preference outside its range does.
    Preferences::shared().playerVolume.set(250);
    controller = std::make_unique<PlayerViewController>(PlayerServices::shared());
    EXPECT_EQ(controller->session()->volume(), 100);
    Preferences::shared().playerVolume.set(-3);
    controller = std::make_unique<PlayerViewController>(PlayerServices::shared());
    EXPECT_EQ(controller->session()->volume(), 100);
}

TEST_F(PlayerViewControllerTest, JumpsWithoutMediaSeekToTheStart) {
    controller->danmakuEngine()->setTime(30);
    controller->session()->jump(5);
    EXPECT_DOUBLE_EQ(controller->danmakuEngine()->time(), 0.0);
    // Nothing playing and an empty list: the danmaku search does nothing.
    controller->searchDanmakuForCurrentFile();
    EXPECT_EQ(controller->matchWindowController(), nullptr);
}

TEST_F(PlayerViewControllerTest, OnePanelAtATime) {
    controller->presentPlayerListPanel(controller.get());
    ASSERT_EQ(controller->presentedViewControllers().size(), 1);
    EXPECT_TRUE(qobject_cast<PlayerListViewController*>(controller->presentedViewControllers().first()));
    QPointer<ViewController> list = controller->presentedViewControllers().first();

    controller->presentMediaSettingPanel(controller.get());
    ASSERT_EQ(controller->presentedViewControllers().size(), 1);
    EXPECT_TRUE(qobject_cast<MediaSettingViewController*>(controller->presentedViewControllers().first()));
    EXPECT_TRUE(waitUntil([&] { return list.isNull(); }));

    controller->dismissPresentedPanels();
    EXPECT_TRUE(controller->presentedViewControllers().isEmpty());
}

TEST_F(PlayerViewControllerTest, OneClickOnAnotherPanelButtonSwitchesPanels) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.get()));
    PlayerUIBottomView* bar = controller->uiView()->bottomView();
    // A click as the window system delivers it: to the window, which finds the widget under
    // it, past the screen's watch on presses while a panel is open.
    const auto click = [](QWidget* widget) {
        QWidget* top = widget->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {},
                          widget->mapTo(top, widget->rect().center()));
    };
    const auto openPanel = [&]() -> std::string {
        const QList<ViewController*> panels = controller->presentedViewControllers();
        if (panels.size() != 1 || !panels.first()->isVisible()) {
            return panels.isEmpty() ? "none" : "not one open panel";
        }
        return panels.first()->metaObject()->className();
    };

    click(bar->danmakuSettingButton());
    EXPECT_EQ(openPanel(), "DanmakuSettingViewController");
    click(bar->mediaSettingButton());
    EXPECT_EQ(openPanel(), "MediaSettingViewController");
    // Nothing to list yet: the play list's button waits for an item.
    EXPECT_FALSE(bar->playerListButton()->isVisible());
    click(bar->danmakuSettingButton());
    EXPECT_EQ(openPanel(), "DanmakuSettingViewController");
    // The open panel's own button closes it.
    click(bar->danmakuSettingButton());
    EXPECT_EQ(openPanel(), "none");

    // With nothing to play, the play button (pressed while a panel is open, too) leaves the
    // icon on play.
    click(bar->playButton());
    click(bar->mediaSettingButton());
    click(bar->playButton());
    EXPECT_EQ(openPanel(), "none");
    EXPECT_FALSE(controller->uiView()->isPlay());
    EXPECT_FALSE(bar->playButton()->state());
}

TEST_F(PlayerViewControllerTest, PointerMovementBringsTheBarsBack) {
    PlayerUIView* overlay = controller->uiView();
    overlay->setControlAnimationDuration(0);
    overlay->hideControlView();
    ASSERT_TRUE(waitUntil([&] { return overlay->hiddenControlView(); }));
    QTest::mouseMove(overlay->gestureView(), QPoint(200, 200));
    QMouseEvent move(QEvent::MouseMove, QPointF(210, 210),
                     overlay->gestureView()->mapToGlobal(QPointF(210, 210)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(overlay->gestureView(), &move);
    EXPECT_TRUE(waitUntil([&] { return !overlay->hiddenControlView(); }));
    // The open button shows exactly while the play list is empty.
    EXPECT_TRUE(overlay->showOpenButton());
    controller->session()->openFiles({LocalFile::make(QUrl::fromLocalFile(folder + "/x.mkv"))});
    EXPECT_FALSE(overlay->showOpenButton());
}

namespace {

// Drags a file over the screen's top-level window at pos and drops it there: Qt itself picks
// the widget under the pointer and the ancestor that takes drops, as for a real drop.
void dropOnWindow(QWidget* topLevel, const QPoint& pos, const QUrl& url) {
    QWindow* window = topLevel->windowHandle();
    ASSERT_NE(window, nullptr);
    QMimeData data;
    data.setUrls({url});
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDropEvent drop(QPointF(pos), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
}

}  // namespace

TEST_F(PlayerViewControllerTest, FilesDroppedAnywhereOnTheWindowAreOpened) {
    controller->resize(800, 600);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.get()));
    controller->uiView()->showControlView();
    const struct {
        const char* where;
        QPoint pos;
    } rows[] = {
        {"the picture, under the overlay", QPoint(400, 300)},
        {"the bottom bar", controller->uiView()->bottomViewFrame().center()},
        {"the top bar", controller->uiView()->topViewFrame().center()},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.where);
        const FileRef file =
            copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("drop%1.mp4").arg(++n));
        dropOnWindow(controller.get(), row.pos, file->url());
        // The videos of a drop are found on a worker.
        EXPECT_TRUE(waitUntil(
            [&] { return names(controller->session()->playList()).contains(file->url().fileName()); }));
    }
}

TEST_F(PlayerViewControllerTest, AtTheEndOfTheLastItemSpaceTheArrowsAndTheSliderWorkAgain) {
    const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    serve({episode(a, 1001, {})});
    ASSERT_TRUE(playAndWait([&] { controller->session()->openFiles({a}); }));
    MediaPlayer* player = controller->player();
    DanmakuEngine* engine = controller->danmakuEngine();
    PlayerSlider* slider = controller->uiView()->progressSlider();
    ASSERT_TRUE(waitUntil([&] { return player->length() > 0 && player->isPlaying(); }));
    controller->session()->seek(0.9);
    ASSERT_TRUE(waitUntil([&] { return player->isAtEnd(); }, 15000));

    // Paused at the end: the slider and the time say so alike.
    EXPECT_FALSE(engine->isStarted());
    EXPECT_DOUBLE_EQ(slider->progress(), 1.0);
    EXPECT_NEAR(controller->session()->position(), controller->session()->length(), 0.01);

    // Left: five seconds before the end, the picture there, still paused.
    QTest::keyClick(controller.get(), Qt::Key_Left);
    ASSERT_TRUE(waitUntil([&] {
        return player->state() == MediaPlayer::State::paused &&
               std::abs(controller->session()->position() - 5.0) < 0.5;
    }));
    EXPECT_NEAR(engine->time(), 5.0, 0.5);
    EXPECT_FALSE(player->isPlaying());

    // A click near the slider's end, then Space: it plays to the end again.
    controller->uiView()->showControlView();
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() * 95 / 100, slider->height() / 2));
    ASSERT_TRUE(waitUntil([&] { return controller->session()->position() > 8.0; }));
    QTest::keyClick(controller.get(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return player->isAtEnd(); }, 10000))
        << int(player->state()) << " " << player->isPlaying() << " " << controller->session()->position();

    // Space at the end: the item again from its beginning, the danmaku's clock with it.
    QTest::keyClick(controller.get(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return player->isPlaying() && engine->isStarted(); }));
    EXPECT_LT(controller->session()->position(), 3.0);
    EXPECT_LT(engine->time(), 3.0);
}
