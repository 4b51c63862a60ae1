/*
 * Checks the overlays shown on top of a view: messages, errors, progress and loading. They are
 * children of the view and delete themselves after hiding, so the tests hold them in QPointer and
 * wait for null with a time limit. Each test gets a fresh 800 by 600 view that is already visible.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "ui/Hud.h"

namespace {

class HudTest : public testing::Test {
protected:
    void SetUp() override {
        view.resize(800, 600);
        view.show();
    }
    // The override is static and would otherwise carry over into later tests.
    void TearDown() override { HudView::setDisplayDurationOverride(std::nullopt); }

    QWidget view;
};

}  // namespace

TEST_F(HudTest, MessageShowsCentredOverTheViewAndGoesAwayByItself) {
    HudView::setDisplayDurationOverride(0.05);
    QPointer<HudView> hud = showHUD(&view, QStringLiteral("加载本地弹幕成功！"));
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->parentWidget(), &view);
    EXPECT_EQ(hud->text(), QStringLiteral("加载本地弹幕成功！"));
    EXPECT_TRUE(hud->isVisible());
    EXPECT_TRUE(hud->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Centres are whole pixels, so odd and even sizes may differ by one.
    EXPECT_LE((hud->geometry().center() - view.rect().center()).manhattanLength(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(hud.isNull(), 3000);
}

TEST_F(HudTest, DefaultDisplayTimeIsLongEnoughToReadAndLongerForErrors) {
    EXPECT_GE(HudView::displayDuration(HudView::Kind::message, QStringLiteral("好")), 1.5);
    EXPECT_GT(HudView::displayDuration(HudView::Kind::error, QStringLiteral("好")),
              HudView::displayDuration(HudView::Kind::message, QStringLiteral("好")));
    // Display time grows no further than six seconds, even for 500 characters.
    EXPECT_LE(HudView::displayDuration(HudView::Kind::message, QString(500, QLatin1Char('x'))), 6.0);
}

TEST_F(HudTest, ErrorShowsItsDescriptionAndReplacesAMessage) {
    QPointer<HudView> message = showHUD(&view, QStringLiteral("第一条"));
    QPointer<HudView> error =
        showError(&view, Error(QStringLiteral("NetworkError"), 1, QStringLiteral("网络错误")));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), HudView::Kind::error);
    EXPECT_EQ(error->text(), QStringLiteral("网络错误"));
    QTRY_VERIFY_WITH_TIMEOUT(message.isNull(), 2000);
    // Checked after the message has gone, so removing the old overlay must not take its
    // replacement with it.
    EXPECT_TRUE(error);
}

TEST_F(HudTest, ProgressStaysUsableUntilItsDelayedHide) {
    QPointer<HudProgressView> hud = showProgress(&view, QStringLiteral("解析视频中..."));
    ASSERT_TRUE(hud);
    hud->setProgress(0.4);
    EXPECT_DOUBLE_EQ(hud->progress(), 0.4);
    hud->setProgress(1.7);
    // Progress is clamped to between 0 and 1: 1.7 becomes 1 and -1 becomes 0.
    EXPECT_DOUBLE_EQ(hud->progress(), 1.0);
    hud->setProgress(-1);
    EXPECT_DOUBLE_EQ(hud->progress(), 0.0);
    // This only schedules the hiding, so the text can still be changed during the 0.15 seconds.
    hud->hideAfter(0.15, true);
    hud->setText(QStringLiteral("下载弹幕..."));
    EXPECT_EQ(hud->text(), QStringLiteral("下载弹幕..."));
    // No events have been processed since hideAfter, so the spy cannot have missed the signal.
    QSignalSpy hidden(hud.data(), &HudView::didHide);
    EXPECT_FALSE(hud->isHiding());
    QTRY_VERIFY_WITH_TIMEOUT(hud.isNull(), 3000);
    EXPECT_EQ(hidden.count(), 1);
}

TEST_F(HudTest, HidingAtOnceWithoutAnimationIsImmediate) {
    QPointer<HudProgressView> hud = showProgress(&view, QString());
    hud->hideAfter(0, false);
    // The overlay may be deleted already or just hidden; both count as immediate.
    EXPECT_FALSE(hud && hud->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(hud.isNull(), 1000);
}

TEST_F(HudTest, LoadingSpinsUntilDismissed) {
    QPointer<HudLoadingView> hud = showLoading(&view);
    ASSERT_TRUE(hud);
    EXPECT_TRUE(hud->isVisible());
    const int start = hud->angle();
    QTRY_VERIFY_WITH_TIMEOUT(hud->angle() != start, 2000);
    hud->dismiss(true);
    // Hiding is reported as soon as the animation starts, while deletion comes after it.
    EXPECT_TRUE(hud->isHiding());
    QTRY_VERIFY_WITH_TIMEOUT(hud.isNull(), 2000);
}

TEST_F(HudTest, FollowsTheViewWhenItResizes) {
    QPointer<HudLoadingView> hud = showLoading(&view, QStringLiteral("加载中"));
    view.resize(400, 300);
    // No events are processed after the resize, so the overlay must be moved within the resize
    // itself.
    EXPECT_LE((hud->geometry().center() - view.rect().center()).manhattanLength(), 1);
    // Without a view to cover, the helpers return null and show nothing.
    EXPECT_EQ(showHUD(nullptr, QStringLiteral("x")), nullptr);
    EXPECT_EQ(showProgress(nullptr, QStringLiteral("x")), nullptr);
}
