/*
 * Tests the prompt that offers to jump to the last watched position: first the text it shows, from
 * a table of cases, then its life on a parent widget. The prompt is made without a parent, gets
 * one in show, slides in, starts its dismiss timer, and is deleted after the timer or a click. A
 * QPointer turns null at that moment, which is how the tests see the end.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QTimer>
#include <ostream>

#include "player/ui/GotoLastWatchPointView.h"
#include "ui/Button.h"
#include "ui/TextField.h"

struct ResumeCase {
    // In seconds, while position below is a fraction of it: 4200 at 0.5 is 2100 s, or 35:00.
    double length;
    double position;
    const char* time;
};

void PrintTo(const ResumeCase& c, std::ostream* os) {
    *os << c.length << " s at " << c.position;
}

class ResumeTextTest : public testing::TestWithParam<ResumeCase> {};

TEST_P(ResumeTextTest, NamesTheTimeWithinTheHour) {
    const ResumeCase c = GetParam();
    EXPECT_EQ(GotoLastWatchPointView::resumeText(c.length, c.position),
              QStringLiteral("上次观看时间：") + QString::fromLatin1(c.time));
}

// The last case comes to 5400 s, or 90 minutes, and reads 30:00 because full hours are dropped. A
// length of 0 gives 00:00.
INSTANTIATE_TEST_SUITE_P(Examples, ResumeTextTest,
                         testing::Values(ResumeCase{70 * 60, 0.5, "35:00"},
                                         ResumeCase{70 * 60 + 30, 0.5, "35:15"}, ResumeCase{0, 0.4, "00:00"},
                                         ResumeCase{3 * 3600, 0.5, "30:00"}));

namespace {

class ResumePromptTest : public testing::Test {
protected:
    void SetUp() override {
        parent.resize(800, 600);
        parent.show();
        prompt = new GotoLastWatchPointView;
        prompt->setAnimationDuration(30);
        prompt->setTimeString(GotoLastWatchPointView::resumeText(4200, 0.5));
    }

    QWidget parent;
    QPointer<GotoLastWatchPointView> prompt;
};

}  // namespace

TEST_F(ResumePromptTest, SlidesInAtTheLeftEdgeStaysThenSlidesOutAndGoes) {
    prompt->setDismissDelay(0.3);
    EXPECT_EQ(prompt->timeLabel()->text(), QStringLiteral("上次观看时间：35:00"));
    EXPECT_EQ(prompt->gotoButton()->text(), QStringLiteral("跳转"));
    prompt->show(&parent);
    EXPECT_EQ(prompt->parentWidget(), &parent);
    // QRect::right() is x + width - 1, so 1 is added to get the true edge; the same goes for
    // bottom().
    EXPECT_EQ(prompt->geometry().right() + 1, 0);  // starts just outside the left edge
    EXPECT_EQ(prompt->geometry().bottom() + 1, 600 - 150);
    QTRY_VERIFY_WITH_TIMEOUT(prompt->dismissTimer()->isActive(), 2000);
    EXPECT_EQ(prompt->x(), 0);
    EXPECT_EQ(prompt->geometry().bottom() + 1, 450);
    parent.resize(800, 500);  // keeps its distance to the bottom
    EXPECT_EQ(prompt->geometry().bottom() + 1, 350);
    QTRY_VERIFY_WITH_TIMEOUT(prompt.isNull(), 3000);
}

TEST_F(ResumePromptTest, GotoButtonRunsItsActionAndClosesThePrompt) {
    int jumps = 0;
    prompt->setDidClickGotoButton([&] { ++jumps; });
    prompt->show(&parent);
    QTRY_VERIFY_WITH_TIMEOUT(prompt->dismissTimer()->isActive(), 2000);
    QTest::mouseClick(prompt->gotoButton(), Qt::LeftButton);
    EXPECT_EQ(jumps, 1);
    EXPECT_FALSE(prompt->dismissTimer()->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(prompt.isNull(), 2000);
    // Checked again once the prompt is gone: sliding out must not run the action a second time.
    EXPECT_EQ(jumps, 1);
}

TEST_F(ResumePromptTest, AbsentTimeStringShowsNothingAndAButtonWithoutActionOnlyCloses) {
    prompt->setTimeString(std::nullopt);
    EXPECT_EQ(prompt->timeLabel()->text(), QString());
    prompt->show(&parent);
    QTest::mouseClick(prompt->gotoButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(prompt.isNull(), 2000);
}
