/*
 * Tests the player's control overlay by sending real pointer events to its widgets and reading
 * back geometry, labels and the calls recorded by the fixture's fake controller. Presses and seeks
 * travel from the overlay to that controller as delegate, while updateTime pulls time, length and
 * progress from it as data source. Hiding and showing the bars runs on a timer and an animation,
 * so those tests wait for signals or poll and never assume an immediate result. The fixture gives
 * an 800 × 600 window with an item loaded, and nearly all expected coordinates and fractions
 * follow from that size.
 */
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <cmath>
#include <limits>

#include "OverlayFixture.h"

// An input in seconds with its expected text; the text must be plain Latin-1, because the test
// converts it with fromLatin1.
struct TimeCase {
    double seconds;
    const char* text;
};

// GoogleTest finds this overload by argument lookup and uses it to name the parameter in its
// output. Without it the raw bytes of the struct would be printed, including the address of the
// text.
void PrintTo(const TimeCase& c, std::ostream* os) {
    *os << c.seconds << " s";
}

class FormatTimeTest : public testing::TestWithParam<TimeCase> {};

// Checks the free function and the static member with the same cases, so the two cannot drift
// apart.
TEST_P(FormatTimeTest, MinutesWithinTheHourAndSeconds) {
    EXPECT_EQ(formatTime(GetParam().seconds), QString::fromLatin1(GetParam().text));
    EXPECT_EQ(PlayerUIView::formatTime(GetParam().seconds), QString::fromLatin1(GetParam().text));
}

// Fractions of a second are cut off, so 59.99 stays at 59. Hours are dropped, not carried into the
// minutes: 3930 s is 1 h 5 min 30 s and reads 05:30, and exactly one hour reads 00:00. Negative
// and NaN inputs fall back to zero.
INSTANTIATE_TEST_SUITE_P(Times, FormatTimeTest,
                         testing::Values(TimeCase{0, "00:00"}, TimeCase{59, "00:59"},
                                         TimeCase{59.99, "00:59"}, TimeCase{60, "01:00"},
                                         TimeCase{187, "03:07"}, TimeCase{1440, "24:00"},
                                         TimeCase{3599, "59:59"}, TimeCase{3600, "00:00"},
                                         TimeCase{3930, "05:30"}, TimeCase{2115, "35:15"},
                                         TimeCase{-5, "00:00"},
                                         TimeCase{std::numeric_limits<double>::quiet_NaN(), "00:00"}));

// The open button is 150 × 60 and centred: (800 − 150) / 2 = 325 and (600 − 60) / 2 = 270. The
// bottom bar is 72 high and so starts at 528, a number that returns in many tests below.
TEST_F(OverlayTest, StartsWithTheBarsInPlaceAndTheOpenButtonCentred) {
    EXPECT_FALSE(overlay->hiddenControlView());
    EXPECT_EQ(overlay->hiddenTime(), 4.0);
    EXPECT_EQ(overlay->topView()->geometry(), overlay->topViewFrame());
    EXPECT_EQ(overlay->topView()->geometry().top(), 0);
    EXPECT_EQ(overlay->topView()->height(), overlay->topView()->titleLabel()->height() + 30);
    EXPECT_EQ(overlay->bottomView()->geometry(), QRect(0, 600 - 72, 800, 72));
    EXPECT_EQ(overlay->openButton()->geometry(), QRect(325, 270, 150, 60));
    // A fresh overlay has nothing to play.
    EXPECT_TRUE(PlayerUIView().showOpenButton());
    EXPECT_EQ(overlay->openButton()->text(), QStringLiteral("打开…"));
    overlay->setShowOpenButton(true);
    EXPECT_TRUE(overlay->openButton()->isVisible());
    overlay->setShowOpenButton(false);
    EXPECT_FALSE(overlay->openButton()->isVisible());
    // Stacking, bottom to top.
    const QObjectList children = overlay->children();
    // Qt keeps child widgets in stacking order, the last one on top. Timers and other children
    // that are not widgets are filtered out. The comparison is exact, so a new child widget of the
    // overlay has to be added to the expected list.
    QList<QWidget*> widgets;
    for (QObject* child : children)
        if (auto* w = qobject_cast<QWidget*>(child)) widgets << w;
    EXPECT_EQ(widgets,
              (QList<QWidget*>{overlay->gestureView(), overlay->topView(), overlay->bottomView(),
                               overlay->densityView(), overlay->openButton(), overlay->dropHintLabel()}));
}

TEST_F(OverlayTest, WithNothingToPlayTheOpenButtonAndItsHintStandInForTheItemsControls) {
    PlayerUIBottomView* bar = overlay->bottomView();
    const QList<QWidget*> itemControls{bar->progressSlider(), bar->playButton(), bar->nextButton(),
                                       bar->timeLabel(), bar->playerListButton()};
    // The settings panels hold what applies to the next file too: they stay.
    const QList<QWidget*> always{bar->mediaSettingButton(), bar->danmakuSettingButton()};
    // Taken with an item loaded, before the first switch, as the reference place for both states.
    const QRect danmakuButton = bar->danmakuSettingButton()->geometry();
    // Empty, loaded and empty again covers the change in both directions, including the return to
    // a state already left once.
    for (const bool empty : {true, false, true}) {
        overlay->setShowOpenButton(empty);
        // Lets pending layout work run before positions are compared.
        QApplication::processEvents();
        EXPECT_EQ(overlay->openButton()->isVisible(), empty);
        EXPECT_EQ(overlay->dropHintLabel()->isVisible(), empty);
        for (QWidget* control : itemControls) EXPECT_EQ(control->isVisible(), !empty) << empty;
        for (QWidget* control : always) EXPECT_TRUE(control->isVisible()) << empty;
        // Nothing else in the bar moves.
        EXPECT_EQ(bar->danmakuSettingButton()->geometry(), danmakuButton);
    }
    // The hint stands under the button, across the overlay.
    EXPECT_EQ(overlay->dropHintLabel()->text(), QStringLiteral("或把视频拖到这里"));
    EXPECT_GT(overlay->dropHintLabel()->y(), overlay->openButton()->geometry().bottom());
    EXPECT_EQ(overlay->dropHintLabel()->width(), 800);
    // A plate with an outline, not bare text.
    EXPECT_EQ(overlay->openButton()->buttonStyle(), Button::Style::overlay);
}

// The play button sits 5 below the slider, 2 + 10 + 5 = 17, and leaves 5 under it, 17 + 50 + 5 =
// 72. QRect::right() is the last pixel inside the rectangle, hence the + 1 wherever a gap is
// measured from a right edge.
TEST_F(OverlayTest, BottomBarHoldsItsControlsInOrder) {
    PlayerUIBottomView* bar = overlay->bottomView();
    EXPECT_EQ(bar->progressSlider()->geometry(), QRect(0, 2, 800, 10));
    EXPECT_EQ(bar->playButton()->geometry(), QRect(10, 17, 50, 50));
    const int playCentre = bar->playButton()->geometry().center().y();
    EXPECT_EQ(bar->nextButton()->x(), 10 + 50 + 20);
    // One pixel of tolerance, because the centre of a rectangle with an even height falls between
    // two pixels and is rounded.
    EXPECT_NEAR(bar->nextButton()->geometry().center().y(), playCentre, 1);
    overlay->updateTime();
    QApplication::processEvents();
    EXPECT_EQ(bar->timeLabel()->x(), bar->nextButton()->geometry().right() + 1 + 20);
    EXPECT_EQ(bar->playerListButton()->text(), QStringLiteral("选集"));
    EXPECT_EQ(bar->mediaSettingButton()->text(), QStringLiteral("视频设置"));
    EXPECT_EQ(bar->danmakuSettingButton()->text(), QStringLiteral("弹幕设置"));
    EXPECT_EQ(bar->danmakuSettingButton()->geometry().right() + 1, 800 - 10);
    // The buttons on the right are placed by their text widths, which depend on the font. Only
    // minimum gaps of 10 and the absence of overlap are therefore checked, not exact places.
    EXPECT_LE(bar->mediaSettingButton()->geometry().right() + 1 + 10, bar->danmakuSettingButton()->x());
    EXPECT_LE(bar->playerListButton()->geometry().right() + 1 + 10, bar->mediaSettingButton()->x());
    EXPECT_GE(bar->playerListButton()->x(), bar->timeLabel()->geometry().right());
    EXPECT_EQ(bar->timeLabel()->textColor(), QColor(Qt::white));
    EXPECT_EQ(bar->timeLabel()->font().pixelSize(), 12);
}

// The label keeps the complete title as its text; what is limited is its width, which ends 10
// before the right edge. The bar must not be stretched by the title either. Passing no title
// clears the tool tip too, so an old name cannot linger there.
TEST_F(OverlayTest, TitleIsCutToTheBarButShownInFullAsToolTip) {
    const QString longTitle = QString(300, QChar(u'长')) + QStringLiteral(".mkv");
    overlay->setTitle(longTitle);
    TextField* label = overlay->topView()->titleLabel();
    EXPECT_EQ(label->text(), longTitle);
    EXPECT_EQ(label->toolTip(), longTitle);
    QApplication::processEvents();
    EXPECT_LE(label->geometry().right() + 1, 800 - 10);
    EXPECT_EQ(overlay->topView()->width(), 800);
    overlay->setTitle(std::nullopt);
    EXPECT_EQ(label->text(), QString());
    EXPECT_EQ(label->toolTip(), QString());
}

TEST_F(OverlayTest, BarsHideAfterTheHiddenTimeLeavingAStripOfTheBottomBar) {
    // Set before showControlView, because that call arms the timer with the value. The unit is
    // seconds, so this is 150 ms, followed by the fixture's 20 ms animation.
    overlay->setHiddenTime(0.15);
    QSignalSpy hidden(overlay, &PlayerUIView::controlViewDidHide);
    overlay->showControlView();
    // Polled because the timer is armed by queued work, not inside showControlView itself.
    QTRY_VERIFY_WITH_TIMEOUT(overlay->autoHiddenTimer()->isActive(), 1000);
    EXPECT_FALSE(overlay->hiddenControlView());
    ASSERT_TRUE(hidden.wait(3000));
    EXPECT_TRUE(overlay->hiddenControlView());
    // QRect::bottom() is the last row inside, so −1 means that the bar ends directly above the
    // window's first row.
    EXPECT_EQ(overlay->topView()->geometry().bottom(), -1);       // entirely out of view
    EXPECT_EQ(overlay->bottomView()->geometry().top(), 600 - 5);  // a 5-point strip remains
    // The frames used for pointer activity and the tip keep the shown place.
    EXPECT_EQ(overlay->bottomViewFrame(), QRect(0, 528, 800, 72));
    // Hiding again does nothing more.
    overlay->hideControlView();
    // Spends the full 200 ms expecting no signal. The count of 1 then confirms that the second
    // call neither animated nor announced anything.
    EXPECT_FALSE(hidden.wait(200));
    EXPECT_EQ(hidden.count(), 1);
}

// With the bars already in place there is nothing to animate, so controlViewDidShow must stay
// silent while the completion still runs. The long hidden time keeps the bars from leaving during
// the test.
TEST_F(OverlayTest, ShowingWhileShownOnlyRearmsTheTimerAndRunsTheCompletion) {
    overlay->setHiddenTime(10);
    QSignalSpy shown(overlay, &PlayerUIView::controlViewDidShow);
    int completions = 0;
    bool armedFirst = false;
    overlay->showControlView([&] {
        ++completions;
        // Read inside the completion to fix the order: the timer is armed first and the completion
        // follows. Reading it afterwards could not tell the two orders apart.
        armedFirst = overlay->autoHiddenTimer()->isActive();
    });
    EXPECT_EQ(completions, 0);  // queued
    QTRY_COMPARE_WITH_TIMEOUT(completions, 1, 1000);
    EXPECT_TRUE(armedFirst);
    EXPECT_EQ(shown.count(), 0);
    EXPECT_EQ(overlay->topView()->geometry(), overlay->topViewFrame());
}

// The timer must be idle while the bars are hidden and active again once they are back, otherwise
// they would stay up for good after the second showing.
TEST_F(OverlayTest, ShowAfterHideSlidesTheBarsBackAndRearmsTheTimer) {
    overlay->setHiddenTime(10);
    QSignalSpy hidden(overlay, &PlayerUIView::controlViewDidHide);
    QSignalSpy shown(overlay, &PlayerUIView::controlViewDidShow);
    overlay->hideControlView();
    ASSERT_TRUE(hidden.wait(2000));
    EXPECT_FALSE(overlay->autoHiddenTimer()->isActive());
    overlay->showControlView();
    ASSERT_TRUE(shown.wait(2000));
    EXPECT_FALSE(overlay->hiddenControlView());
    EXPECT_TRUE(overlay->autoHiddenTimer()->isActive());
    EXPECT_EQ(overlay->topView()->geometry(), overlay->topViewFrame());
    EXPECT_EQ(overlay->bottomView()->geometry(), overlay->bottomViewFrame());
}

// remainingTime() is in milliseconds, so a full wait is 1000. Falling below 800 shows that the
// timer has visibly run down, and more than 900 right after a move can only come from a restart.
// The gap between the two limits absorbs scheduling delays.
TEST_F(OverlayTest, PointerActivityOverABarPushesTheHideBack) {
    overlay->setHiddenTime(1.0);
    overlay->showControlView();
    QTRY_VERIFY_WITH_TIMEOUT(overlay->autoHiddenTimer()->isActive(), 1000);
    QTRY_VERIFY_WITH_TIMEOUT(overlay->autoHiddenTimer()->remainingTime() < 800, 2000);
    // Over the picture: no change.
    QTest::mouseMove(overlay->gestureView(), QPoint(400, 300));
    EXPECT_LT(overlay->autoHiddenTimer()->remainingTime(), 800);
    // Over the bottom bar's background and over the slider: pushed back to the full time.
    QTest::mouseMove(overlay->bottomView(), QPoint(400, 40));
    EXPECT_GT(overlay->autoHiddenTimer()->remainingTime(), 900);
    QTRY_VERIFY_WITH_TIMEOUT(overlay->autoHiddenTimer()->remainingTime() < 800, 2000);
    // The slider is a child of the bar and receives the pointer itself, so it has to be checked
    // apart from the bar's background.
    QTest::mouseMove(slider(), sliderPoint(100));
    EXPECT_GT(overlay->autoHiddenTimer()->remainingTime(), 900);
    // An invalidated timer is not revived.
    overlay->autoHiddenTimer()->stop();
    QTest::mouseMove(overlay->topView(), QPoint(400, 10));
    EXPECT_FALSE(overlay->autoHiddenTimer()->isActive());
}

// A single click can only be acted on after the double-click interval has passed without a second
// one. The waits therefore allow that interval plus 2 s for the animation, and the controller is
// told nothing of either click.
TEST_F(OverlayTest, SingleClickTogglesTheBarsAfterTheDoubleClickWindow) {
    overlay->setHiddenTime(10);
    QSignalSpy hidden(overlay, &PlayerUIView::controlViewDidHide);
    QSignalSpy shown(overlay, &PlayerUIView::controlViewDidShow);
    overlay->showControlView();
    QTRY_VERIFY_WITH_TIMEOUT(overlay->autoHiddenTimer()->isActive(), 1000);
    QTest::mouseClick(overlay->gestureView(), Qt::LeftButton, {}, QPoint(400, 300));
    QApplication::processEvents();
    EXPECT_FALSE(overlay->hiddenControlView());  // still waiting for a possible second click
    ASSERT_TRUE(hidden.wait(QApplication::doubleClickInterval() + 2000));
    EXPECT_FALSE(overlay->autoHiddenTimer()->isActive());
    QTest::mouseClick(overlay->gestureView(), Qt::LeftButton, {}, QPoint(400, 300));
    ASSERT_TRUE(shown.wait(QApplication::doubleClickInterval() + 2000));
    EXPECT_TRUE(overlay->autoHiddenTimer()->isActive());
    EXPECT_TRUE(controller->calls.isEmpty());
}

// The first half of a double click looks like a single click, so its pending toggle has to be
// dropped. Waiting 300 ms beyond the interval without a hide signal shows that it was.
TEST_F(OverlayTest, DoubleClickAsksForFullScreenWithoutTogglingTheBars) {
    overlay->setHiddenTime(10);
    QSignalSpy hidden(overlay, &PlayerUIView::controlViewDidHide);
    QTest::mouseDClick(overlay->gestureView(), Qt::LeftButton, {}, QPoint(400, 300));
    QTest::mouseRelease(overlay->gestureView(), Qt::LeftButton, {}, QPoint(400, 300));
    EXPECT_EQ(controller->calls, QStringList{QStringLiteral("double")});
    EXPECT_FALSE(hidden.wait(QApplication::doubleClickInterval() + 300));
    EXPECT_FALSE(overlay->hiddenControlView());
}

// The bars are siblings of the gesture view, stacked above it, so clicks on them must not arrive
// there as toggles.
TEST_F(OverlayTest, ClicksOnABarDoNotToggleTheBars) {
    overlay->setHiddenTime(10);
    QSignalSpy hidden(overlay, &PlayerUIView::controlViewDidHide);
    QTest::mouseClick(overlay->bottomView(), Qt::LeftButton, {}, QPoint(400, 40));
    QTest::mouseClick(overlay->topView(), Qt::LeftButton, {}, QPoint(400, 10));
    EXPECT_FALSE(hidden.wait(QApplication::doubleClickInterval() + 300));
}

// The whole call list is compared, so order and extra calls count. The play entry ends in 0
// because isPlay() is false when the press is reported. The three buttons that are handed over
// must be the pressed ones themselves.
TEST_F(OverlayTest, ButtonsReportToTheDelegate) {
    PlayerUIBottomView* bar = overlay->bottomView();
    QTest::mouseClick(bar->playButton(), Qt::LeftButton);
    QTest::mouseClick(bar->nextButton(), Qt::LeftButton);
    QTest::mouseClick(bar->mediaSettingButton(), Qt::LeftButton);
    QTest::mouseClick(bar->danmakuSettingButton(), Qt::LeftButton);
    QTest::mouseClick(bar->playerListButton(), Qt::LeftButton);
    QTest::mouseClick(overlay->openButton(), Qt::LeftButton);
    EXPECT_EQ(controller->calls,
              (QStringList{QStringLiteral("play:0"), QStringLiteral("next"), QStringLiteral("media"),
                           QStringLiteral("dismiss"), QStringLiteral("danmaku"), QStringLiteral("dismiss"),
                           QStringLiteral("list"), QStringLiteral("open")}));
    EXPECT_EQ(controller->buttons, (QList<Button*>{bar->mediaSettingButton(), bar->danmakuSettingButton(),
                                                   bar->playerListButton()}));
}

// A press is only a request: isPlay() and the icon change through setIsPlay alone. The delegate
// reads the status from before any change, which gives three reports with 0 and then one with 1.
TEST_F(OverlayTest, ThePlayIconFollowsTheReportedStatusNotThePress) {
    Button* play = overlay->bottomView()->playButton();
    // Nothing reports playing: the icon stays on play however often it is pressed.
    QTest::mouseClick(play, Qt::LeftButton);
    QTest::mouseClick(play, Qt::LeftButton);
    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_FALSE(overlay->isPlay());
    EXPECT_FALSE(play->state());

    overlay->setIsPlay(true);
    EXPECT_TRUE(play->state());
    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_TRUE(overlay->isPlay());
    EXPECT_TRUE(play->state());
    overlay->setIsPlay(false);
    EXPECT_FALSE(play->state());
    EXPECT_EQ(controller->calls.count(QStringLiteral("play:0")), 3);
    EXPECT_EQ(controller->calls.count(QStringLiteral("play:1")), 1);
}

TEST_F(OverlayTest, WithTheControllerGonePressesDoNothing) {
    // Destroys delegate and data source at once while the overlay stays alive. The overlay must
    // notice this by itself, as nobody calls setDelegate or setDataSource with null.
    controller.reset();
    EXPECT_EQ(overlay->delegate(), nullptr);
    EXPECT_EQ(overlay->dataSource(), nullptr);
    QTest::mouseClick(overlay->bottomView()->playButton(), Qt::LeftButton);
    EXPECT_FALSE(overlay->isPlay());
    QTest::mouseClick(overlay->bottomView()->danmakuSettingButton(), Qt::LeftButton);
    QTest::mouseClick(overlay->openButton(), Qt::LeftButton);
    QTest::mouseDClick(overlay->gestureView(), Qt::LeftButton, {}, QPoint(400, 300));
    // Without a data source the time, the length and the progress all count as zero.
    overlay->updateTime();
    EXPECT_EQ(overlay->bottomView()->timeLabel()->text(), QStringLiteral("00:00/00:00"));
    EXPECT_EQ(slider()->progress(), 0);
}

// The time 187.6 is cut to 03:07, and the fill is 0.13 × 800 = 104 pixels wide. The fill takes the
// reported progress and does not compute it from time and length. Removing the source resets both.
TEST_F(OverlayTest, UpdateTimeShowsTimeAndLengthAndMovesTheFill) {
    controller->currentTime = 187.6;
    controller->totalTime = 1440;
    controller->progress = 0.13;
    overlay->updateTime();
    EXPECT_EQ(overlay->bottomView()->timeLabel()->text(), QStringLiteral("03:07/24:00"));
    EXPECT_DOUBLE_EQ(slider()->progress(), 0.13);
    EXPECT_EQ(slider()->slider()->width(), qRound(0.13 * 800));
    overlay->setDataSource(nullptr);
    overlay->updateTime();
    EXPECT_EQ(overlay->bottomView()->timeLabel()->text(), QStringLiteral("00:00/00:00"));
    EXPECT_EQ(slider()->progress(), 0);
}

// During a drag the slider belongs to the user: 400 / 800 gives 0.5, and 0.5 × 1440 s puts 12:00
// in the tip. updateTime still refreshes the label but leaves the fill where the pointer is.
TEST_F(OverlayTest, UpdateTimeLeavesTheFillAloneWhileTheUserDrags) {
    controller->totalTime = 1440;
    QTest::mousePress(slider(), Qt::LeftButton, {}, sliderPoint(200));
    QTest::mouseMove(slider(), sliderPoint(400));
    ASSERT_TRUE(slider()->isTracking());
    EXPECT_DOUBLE_EQ(slider()->progress(), 0.5);
    // The tip follows the drag.
    ASSERT_NE(overlay->timeTipsView(), nullptr);
    EXPECT_EQ(overlay->timeTipsView()->timeLabel()->text(), QStringLiteral("12:00/24:00"));

    controller->currentTime = 600;
    controller->progress = 0.9;
    overlay->updateTime();
    EXPECT_EQ(overlay->bottomView()->timeLabel()->text(), QStringLiteral("10:00/24:00"));
    EXPECT_DOUBLE_EQ(slider()->progress(), 0.5);
    EXPECT_EQ(slider()->slider()->width(), 400);

    QTest::mouseRelease(slider(), Qt::LeftButton, {}, sliderPoint(600));
    EXPECT_FALSE(slider()->isTracking());
    // Only the release is reported, once, with 600 / 800 = 0.75; the press at 200 and the move to
    // 400 are not. After it the slider follows the controller's progress again.
    EXPECT_EQ(controller->progresses, QList<double>{0.75});
    overlay->updateTime();
    EXPECT_DOUBLE_EQ(slider()->progress(), 0.9);
}

struct ReleaseCase {
    int x;
    double progress;
};

void PrintTo(const ReleaseCase& c, std::ostream* os) {
    *os << "x " << c.x;
}

// OverlayTest derives from plain testing::Test, so the parameter is added through
// WithParamInterface instead of TestWithParam.
class SliderReleaseTest : public OverlayTest, public testing::WithParamInterface<ReleaseCase> {};

TEST_P(SliderReleaseTest, ReleaseHandsTheProgressUnderThePointerToTheController) {
    // The expected fractions are x divided by this width, so another width would make the cases
    // meaningless.
    ASSERT_EQ(slider()->width(), 800);
    QTest::mousePress(slider(), Qt::LeftButton, {}, sliderPoint(100));
    QTest::mouseMove(slider(), sliderPoint(GetParam().x));
    QTest::mouseRelease(slider(), Qt::LeftButton, {}, sliderPoint(GetParam().x));
    ASSERT_EQ(controller->progresses.size(), 1);
    EXPECT_DOUBLE_EQ(controller->progresses.first(), GetParam().progress);
}

// The two ends differ: left of the slider the progress is held at 0, but beyond the right end it
// goes on growing, 1200 / 800 = 1.5. A receiver of the progress has to expect values above 1.
INSTANTIATE_TEST_SUITE_P(Positions, SliderReleaseTest,
                         testing::Values(ReleaseCase{0, 0.0}, ReleaseCase{200, 0.25}, ReleaseCase{800, 1.0},
                                         ReleaseCase{-50, 0.0}, ReleaseCase{1200, 1.5}));

// A press and release at the same place counts as a seek of its own: 80 / 800 = 0.1, reported
// once.
TEST_F(OverlayTest, ClickWithoutMovementSeeksToTheClickedPoint) {
    QTest::mouseClick(slider(), Qt::LeftButton, {}, sliderPoint(80));
    EXPECT_EQ(controller->progresses, QList<double>{0.1});
    EXPECT_FALSE(slider()->isTracking());
}

// The tip is 100 × 35, centred on the pointer, and stands 5 above the bar: 528 − 35 − 5 = 488. It
// keeps 5 from the sides as well: at x = 2 centring would give −48, so it is held at 5, and at 799
// it would give 749, so it is held at 695.
TEST_F(OverlayTest, TimeTipStandsAboveTheBarClampedToTheEdges) {
    controller->totalTime = 1440;
    QTest::mouseMove(slider(), sliderPoint(2));
    // QPointer turns null when the widget is destroyed, which lets the end of the test tell a
    // deleted tip from one that is merely hidden.
    QPointer<TimeTipsView> tip = overlay->timeTipsView();
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->parentWidget(), overlay);
    EXPECT_EQ(tip->geometry(), QRect(5, 528 - 35 - 5, 100, 35));
    QTest::mouseMove(slider(), sliderPoint(400));
    EXPECT_EQ(overlay->timeTipsView(), tip);  // the same tip moves
    EXPECT_EQ(tip->geometry(), QRect(350, 488, 100, 35));
    EXPECT_EQ(tip->timeLabel()->text(), QStringLiteral("12:00/24:00"));
    QTest::mouseMove(slider(), sliderPoint(799));
    EXPECT_EQ(tip->geometry(), QRect(800 - 105, 488, 100, 35));
    QTRY_COMPARE_WITH_TIMEOUT(tip->opacity(), 1.0, 2000);

    // Leaving the slider fades the tip out and removes it.
    QTest::mouseMove(overlay->gestureView(), QPoint(400, 300));
    QTRY_VERIFY_WITH_TIMEOUT(tip.isNull(), 2000);
    EXPECT_EQ(overlay->timeTipsView(), nullptr);
}

// With a length of 0 the pointer's place corresponds to no time, so no tip is created at all.
TEST_F(OverlayTest, NoTipWithoutALength) {
    controller->totalTime = 0;
    QTest::mouseMove(slider(), sliderPoint(300));
    EXPECT_EQ(overlay->timeTipsView(), nullptr);
}

// The pointer stays on the slider throughout, so the tip can only go because the bars are hidden,
// not because the pointer left.
TEST_F(OverlayTest, HidingTheBarsTakesTheTipAway) {
    controller->totalTime = 100;
    QTest::mouseMove(slider(), sliderPoint(300));
    QPointer<TimeTipsView> tip = overlay->timeTipsView();
    ASSERT_TRUE(tip);
    overlay->hideControlView();
    QTRY_VERIFY_WITH_TIMEOUT(tip.isNull(), 3000);
}

TEST_F(OverlayTest, RenderedOverlayShowsTheFillAndTheBars) {
    controller->currentTime = 720;
    controller->totalTime = 1440;
    controller->progress = 0.5;
    overlay->setTitle(QStringLiteral("第1话.mkv"));
    overlay->setShowOpenButton(false);
    overlay->updateTime();
    QApplication::processEvents();
    // A plain white background makes the checks simple: whatever the overlay leaves alone must
    // read as exactly white.
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::white);
    window.setPalette(palette);
    const QImage image = window.grab().toImage();
    const QColor fill = PlayerSlider::defaultTrackFillColor();
    // The middle of the fill, which ends at x = 400.
    EXPECT_EQ(image.pixelColor(200, 528 + 2 + 5), fill);
    // Same row as above, 5 into the 10-pixel slider that starts 2 below the bar's top, but to the
    // right of where the fill ends.
    EXPECT_NE(image.pixelColor(600, 528 + 2 + 5), fill);
    // The bars darken what lies under them; the picture between them is untouched.
    EXPECT_LT(image.pixelColor(400, 560).lightness(), 200);
    EXPECT_LT(image.pixelColor(790, 5).lightness(), 200);
    EXPECT_EQ(image.pixelColor(400, 300), QColor(Qt::white));
}

TEST_F(OverlayTest, TheDensityCurveStandsAboveTheSliderWithTheBarsAndAClickOnItSeeks) {
    DanmakuDensityView* curve = overlay->densityView();
    // No curve yet (nothing loaded, or no danmaku): nothing over the picture.
    EXPECT_FALSE(curve->isVisible());
    overlay->setDensityCurve({0, 0.5, 1, 0.2});
    ASSERT_TRUE(curve->isVisible());
    // Right above the slider, as wide as it.
    const QRect slider = this->slider()->geometry().translated(overlay->bottomView()->pos());
    EXPECT_EQ(curve->geometry().bottom() + 1, slider.top());
    EXPECT_EQ(curve->geometry().left(), slider.left());
    EXPECT_EQ(curve->width(), slider.width());
    EXPECT_GT(curve->height(), 10);
    // Drawn: something lighter than nothing where the curve is high.
    QImage drawn(curve->size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    // Leaving out DrawWindowBackground means that only the curve's own painting reaches the
    // transparent image, so an alpha above 0 proves that something was drawn.
    curve->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_GT(drawn.pixelColor(500, curve->height() - 4).alpha(), 0);
    EXPECT_EQ(drawn.pixelColor(500, 0).alpha(), 0);
    // Each of the four values stands in the middle of its quarter of the width: the first at 1/8,
    // which is x = 100, and the third at 5/8, which is x = 500.
    const int third = curve->width() * 5 / 8, first = curve->width() / 8;  // the values' places
    EXPECT_GT(drawn.pixelColor(third, 12).alpha(), 0);  // the peak
    // The curve is kept drawn between paints; a new one is drawn anew.
    overlay->setDensityCurve({1, 0, 0, 0});
    drawn.fill(Qt::transparent);
    curve->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    // The peak has moved from the third value to the first. An image kept from the earlier curve
    // would still show the old peak here.
    EXPECT_EQ(drawn.pixelColor(third, 12).alpha(), 0);
    EXPECT_GT(drawn.pixelColor(first, 12).alpha(), 0);
    overlay->setDensityCurve({0, 0.5, 1, 0.2});

    QTest::mouseClick(curve, Qt::LeftButton, {}, QPoint(600, curve->height() / 2));
    EXPECT_EQ(controller->progresses, QList<double>{0.75});

    // It goes with the bars, and with the item.
    overlay->setHiddenTime(0.05);
    QSignalSpy hidden(overlay, &PlayerUIView::controlViewDidHide);
    overlay->showControlView();
    ASSERT_TRUE(hidden.wait(3000));
    EXPECT_FALSE(curve->isVisible());
    overlay->setHiddenTime(10);
    QSignalSpy shown(overlay, &PlayerUIView::controlViewDidShow);
    overlay->showControlView();
    ASSERT_TRUE(shown.wait(3000));
    EXPECT_TRUE(curve->isVisible());
    // The curve data is still set at this point, so the curve disappears only because the overlay
    // now counts as empty. The last check is the reverse: an item is loaded, but the curve has no
    // values.
    overlay->setShowOpenButton(true);
    EXPECT_FALSE(curve->isVisible());
    overlay->setShowOpenButton(false);
    overlay->setDensityCurve({});
    EXPECT_FALSE(curve->isVisible());
}
