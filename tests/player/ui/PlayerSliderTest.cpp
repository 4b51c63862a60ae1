/*
 * Feeds mouse events to a PlayerSlider and checks both what it reports through its callbacks and
 * what it does to its own progress and fill. A recorder registers one callback for each of six
 * event kinds and logs kind and progress in order, so tests can compare whole sequences. Progress
 * is the pointer's x over the slider's width, which is 800 in the fixture. Press, drag and release
 * change the slider, while hovering only reports.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QTest>

#include "player/ui/PlayerSlider.h"

namespace {

using Events = PlayerSlider::Events;

// Records every event kind with its progress.
struct Recorder {
    QList<std::pair<Events, double>> events;
    // Filled from inside the mouseUp callback, because after a drag isTracking is already false
    // again when the release returns.
    QList<bool> trackingAtUp;

    void attach(PlayerSlider& slider) {
        for (Events e : {Events::mouseExited, Events::mouseEntered, Events::mouseMoved, Events::mouseUp,
                         Events::mouseDown, Events::mouseDragged}) {
            // Each callback holds this, so the recorder must stay in place for as long as the
            // slider can report.
            slider.setEventCallBack(
                e, [this, e](PlayerSlider* s, const std::optional<PlayerSlider::EventParameters>& p) {
                    ASSERT_TRUE(p.has_value());
                    events.append({e, p->at(PlayerSlider::EventParameter::atProgress).toDouble()});
                    if (e == Events::mouseUp) trackingAtUp.append(s->isTracking());
                });
        }
    }
};

class PlayerSliderTest : public testing::Test {
protected:
    void SetUp() override {
        slider.resize(800, 10);
        recorder.attach(slider);
    }
    QPoint at(int x) const { return {x, 5}; }

    PlayerSlider slider;
    Recorder recorder;
};

}  // namespace

TEST_F(PlayerSliderTest, StartsWithItsDefaultLook) {
    PlayerSlider fresh;
    EXPECT_EQ(fresh.progress(), 0);
    EXPECT_FALSE(fresh.isTracking());
    EXPECT_FALSE(fresh.isContinue());
    EXPECT_EQ(fresh.progressHeight(), 5);
    EXPECT_EQ(fresh.trackFillColor(), QColor(20, 180, 9));
    EXPECT_EQ(fresh.bgColor(), QColor::fromRgbF(0.3f, 0.3f, 0.3f, 0.3f));
    EXPECT_EQ(fresh.slider()->bgColor(), QColor(20, 180, 9));
    EXPECT_EQ(fresh.slider()->maskedCorners(), BaseView::topRight | BaseView::bottomRight);
}

TEST_F(PlayerSliderTest, FillFollowsProgressCentredInTheTrack) {
    slider.setProgressHeight(8);
    slider.setProgress(0.5);
    // Called directly so that the fill is placed now and not at some later layout pass.
    slider.layoutSubviews();
    // Height 8 in a track of 10 leaves 1 above and below, the width is 0.5 * 800 = 400, and the
    // corner radius is half the height.
    EXPECT_EQ(slider.slider()->geometry(), QRect(0, 1, 400, 8));
    EXPECT_EQ(slider.slider()->cornerRadius(), 4);
    slider.setProgress(0);
    slider.layoutSubviews();
    EXPECT_EQ(slider.slider()->width(), 0);
}

TEST_F(PlayerSliderTest, ClickReportsDownThenUpWithTheClickedProgress) {
    QTest::mouseClick(&slider, Qt::LeftButton, {}, at(200));
    EXPECT_EQ(recorder.events,
              (QList<std::pair<Events, double>>{{Events::mouseDown, 0.25}, {Events::mouseUp, 0.25}}));
    EXPECT_EQ(slider.progress(), 0.25);
    // Without movement between press and release, tracking is still off at mouseUp.
    EXPECT_EQ(recorder.trackingAtUp, QList<bool>{false});
}

TEST_F(PlayerSliderTest, DragReportsMovesUnlessContinuousAndTracksUntilAfterUp) {
    QTest::mousePress(&slider, Qt::LeftButton, {}, at(100));
    QTest::mouseMove(&slider, at(-40));
    EXPECT_TRUE(slider.isTracking());
    // Left of the slider the progress stops at 0. To the right it goes past 1: x = 1000 below
    // gives 1000 / 800 = 1.25, both stored and reported.
    EXPECT_EQ(slider.progress(), 0);
    // From here the same movement is reported as mouseDragged instead of mouseMoved; the switch
    // takes effect in the middle of a drag.
    slider.setIsContinue(true);
    QTest::mouseMove(&slider, at(1000));
    EXPECT_EQ(slider.progress(), 1.25);
    EXPECT_EQ(slider.slider()->x(), 0);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, at(1000));
    EXPECT_FALSE(slider.isTracking());
    EXPECT_EQ(recorder.events, (QList<std::pair<Events, double>>{{Events::mouseDown, 0.125},
                                                                 {Events::mouseMoved, 0.0},
                                                                 {Events::mouseDragged, 1.25},
                                                                 {Events::mouseUp, 1.25}}));
    EXPECT_EQ(recorder.trackingAtUp, QList<bool>{true});
}

TEST_F(PlayerSliderTest, HoverReportsEnterMoveAndExitWithoutMovingTheFill) {
    // The pointer moves through the platform here, so the slider sits in a window of its own
    // with room below it for the pointer to leave to.
    QWidget window;
    window.resize(800, 100);
    auto* hovered = new PlayerSlider(&window);
    hovered->setGeometry(0, 0, 800, 10);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Parks the pointer below the slider before the recorder is attached, so that the first move
    // really enters the slider and nothing from opening the window is logged.
    QCursor::setPos(window.mapToGlobal(QPoint(400, 80)));
    QApplication::processEvents();
    Recorder recorder;
    recorder.attach(*hovered);
    hovered->setProgress(0.3);

    QTest::mouseMove(hovered, at(80));
    QTest::mouseMove(hovered, at(400));
    QTest::mouseMove(&window, QPoint(400, 60));
    ASSERT_EQ(recorder.events.size(), 4);
    EXPECT_EQ(recorder.events[0], std::make_pair(Events::mouseEntered, 0.1));
    // One move onto the slider yields two events, enter and move, both at 80 / 800 = 0.1.
    EXPECT_EQ(recorder.events[1], std::make_pair(Events::mouseMoved, 0.1));
    EXPECT_EQ(recorder.events[2], std::make_pair(Events::mouseMoved, 0.5));
    EXPECT_EQ(recorder.events[3], std::make_pair(Events::mouseExited, 0.5));
    EXPECT_EQ(hovered->progress(), 0.3);
}

TEST_F(PlayerSliderTest, EventsWithoutCallbacksOnlyChangeTheSlider) {
    PlayerSlider bare;
    bare.resize(100, 10);
    QTest::mousePress(&bare, Qt::LeftButton, {}, at(10));
    QTest::mouseMove(&bare, at(50));
    QTest::mouseRelease(&bare, Qt::LeftButton, {}, at(50));
    EXPECT_EQ(bare.progress(), 0.5);
    EXPECT_FALSE(bare.isTracking());
    // Replacing and removing a callback.
    int calls = 0;
    // Takes the place of the recorder's callback for this kind; there is one callback per kind,
    // not a list.
    slider.setEventCallBack(Events::mouseDown, [&](PlayerSlider*, const auto&) { ++calls; });
    QTest::mousePress(&slider, Qt::LeftButton, {}, at(10));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, at(10));
    // An empty callback removes the counter, so the second press adds nothing and calls stays at
    // 1.
    slider.setEventCallBack(Events::mouseDown, {});
    QTest::mousePress(&slider, Qt::LeftButton, {}, at(10));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, at(10));
    EXPECT_EQ(calls, 1);
}
