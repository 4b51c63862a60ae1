// The player screen when danmaku cannot be had: the note in the control bar, its retry, the
// unset service address, and the match window and episode search that follow.
#include <QLineEdit>
#include <QPushButton>

#include "PlayerViewControllerFixture.h"
#include "match/MatchOutlineView.h"
#include "match/SearchViewController.h"
#include "network/NetworkError.h"
#include "player/ui/MissingDanmakuIndicator.h"
#include "ui/ListMessageView.h"
#include "ui/TextField.h"
#include "ui/WindowController.h"

using namespace tovalu::test;

namespace {

// Runs the player screen against a scripted service and follows one note through failure, retry
// and recovery. Each test first serves episodes for copied media files, then breaks an answer, the
// host preference or the match itself, and only then opens the files through the session. From
// there it works the way a user would, by clicking the note's button or the search window's, and
// reads the result from the note, the session's danmaku and the service's request list. The host
// preference is shared state, so a test that changes it has to point it back at the service before
// danmaku can arrive.
class MissingDanmakuTest : public PlayerViewControllerTest {
protected:
    MissingDanmakuIndicator* note() { return controller->uiView()->bottomView()->missingDanmakuIndicator(); }
    // isHidden() reports the note's own state, so a control bar that is itself hidden does not
    // make this false.
    bool noteShown() { return !note()->isHidden(); }

    // Null both when there is no match window and when its content is some other controller, so
    // tests assert on it before going further.
    MatchsViewController* matchPanel() {
        WindowController* window = controller->matchWindowController();
        return window ? qobject_cast<MatchsViewController*>(window->contentViewController()) : nullptr;
    }
};

// Each row runs the same course: fail the load, fail a retry, mend the cause, then retry with
// success.
TEST_F(MissingDanmakuTest, AFailedLoadLeavesANoteWhoseRetryBringsTheDanmaku) {
    struct Row {
        const char* what;
        // Makes the service fail, then mends it.
        std::function<void()> fail;
        std::function<void()> mend;
    };
    FakeService::Answer serverError;
    serverError.status = 500;
    serverError.body = "<html>Internal Server Error</html>";
    serverError.contentType = "text/html";
    // An episode of its own for each row: comments downloaded once come from the cache after.
    qint64 id = 1000;
    // The lambdas hold id by reference and read it when called. The second row therefore scripts
    // the comment path of 1002, the value after two increments, and not that of 1000.
    const Row rows[] = {
        {"the match answer is a server error", [&] { service.script(FakeService::matchPath(), serverError); },
         [&] { service.clearScripts(); }},
        {"the comment download fails", [&] { service.script(FakeService::commentPath(id), serverError); },
         [&] { service.clearScripts(); }},
        // Nothing listens on the discard port of the loopback address.
        {"nothing listens at the address", [&] { Preferences::shared().host.set("http://127.0.0.1:9"); },
         [&] { Preferences::shared().host.set(service.hostUrl()); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ++id;
        const FileRef a =
            copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QString::fromLatin1(row.what) + ".mp4");
        serve({episode(a, id, {2.5, 3.5})});
        row.fail();
        // Playback has to start although the danmaku fails; the note is awaited on its own because
        // it may come later than the first picture.
        ASSERT_TRUE(playAndWait([&] { controller->session()->openFiles({a}); }));
        ASSERT_TRUE(waitUntil([&] { return noteShown(); }));
        EXPECT_EQ(note()->label()->text(), QStringLiteral("无弹幕"));
        EXPECT_TRUE(note()->toolTip().startsWith(QStringLiteral("弹幕加载失败：")))
            << note()->toolTip().toStdString();
        EXPECT_EQ(note()->action(), MissingDanmakuIndicator::Action::retry);
        EXPECT_EQ(note()->actionButton()->text(), QStringLiteral("重试"));

        // A retry that fails again leaves the note as it was, ready for the next one.
        const qsizetype asked = service.requests().size();
        QTest::mouseClick(note()->actionButton(), Qt::LeftButton);
        // Read straight after the click, with no wait: the click itself must mark the note busy
        // and lock the button, which keeps a second retry from starting meanwhile.
        EXPECT_TRUE(note()->isBusy());
        EXPECT_FALSE(note()->actionButton()->isEnabled());
        ASSERT_TRUE(waitUntil([&] { return !note()->isBusy(); }));
        EXPECT_TRUE(noteShown());
        EXPECT_TRUE(note()->actionButton()->isEnabled());
        EXPECT_TRUE(controller->session()->danmakuDic().empty());
        // With the host pointing at the dead port, the retry cannot reach the service, so only the
        // other rows can see the request count grow.
        if (QString::fromLatin1(row.what) != "nothing listens at the address") {
            EXPECT_GT(service.requests().size(), asked);
        }

        // Once the service answers, a retry brings the danmaku in while the video goes on.
        row.mend();
        // The spy is set up before the click so that no early signal is missed.
        QSignalSpy replaced(controller->session(), &PlaybackSession::danmakuReplaced);
        QTest::mouseClick(note()->actionButton(), Qt::LeftButton);
        // The last signal must carry this row's id; one for another episode does not end the wait.
        ASSERT_TRUE(
            waitUntil([&] { return !replaced.isEmpty() && replaced.last().at(0).toLongLong() == id; }));
        EXPECT_FALSE(noteShown());
        // Danmaku are keyed by whole second: the one served at 2.5 is found under 2.
        EXPECT_EQ(controller->session()->danmakuDic().count(2), 1u);
        EXPECT_EQ(controller->player()->currentPlayItem()->url(), a->url());
        // The loader's own record of the failure must be gone too, not just the widget.
        EXPECT_EQ(controller->session()->loader()->missingDanmaku(), std::nullopt);
    }
}

TEST_F(MissingDanmakuTest, AnotherItemWithDanmakuTakesTheNoteAway) {
    const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    const FileRef b = copyMedia(QStringLiteral("red-blue.mkv"), folder, QStringLiteral("b.mkv"));
    serve({episode(a, 1001, {2.5}), episode(b, 1002, {1.5})});
    FakeService::Answer serverError;
    serverError.status = 500;
    // Only the comments of a fail; b, with episode 1002, loads normally.
    service.script(FakeService::commentPath(1001), serverError);
    ASSERT_TRUE(playAndWait([&] { controller->session()->openFiles({a, b}); }));
    ASSERT_TRUE(waitUntil([&] { return noteShown(); }));
    ASSERT_TRUE(playAndWait([&] { controller->session()->playNext(); }));
    // Not awaited: by the time b plays, the note must already be gone.
    EXPECT_FALSE(noteShown());
    EXPECT_EQ(controller->session()->danmakuDic().count(1), 1u);
}

TEST_F(MissingDanmakuTest, AFreshInstallsAddressOffersTheSettingAndAskNothing) {
    const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    serve({episode(a, 1001, {2.5})});
    // The default host counts as no address at all, which is why the messages below speak of a
    // missing setting and not of a failed load.
    Preferences::shared().host.set(Preferences::kDefaultHost);
    ASSERT_TRUE(playAndWait([&] { controller->session()->openFiles({a}); }));

    // The first attempt says why, and the note offers the setting instead of a retry.
    EXPECT_TRUE(waitUntil([&] {
        return hudTexts(HudView::Kind::error).join(' ').contains(QStringLiteral("还没有设置弹幕服务的地址"));
    }));
    ASSERT_TRUE(waitUntil([&] { return noteShown(); }));
    EXPECT_EQ(note()->action(), MissingDanmakuIndicator::Action::openSetting);
    EXPECT_EQ(note()->actionButton()->text(), QStringLiteral("设置地址"));
    EXPECT_TRUE(note()->toolTip().contains(QStringLiteral("请求域名")));
    QSignalSpy asked(controller.get(), &PlayerViewController::serviceSettingRequested);
    QTest::mouseClick(note()->actionButton(), Qt::LeftButton);
    EXPECT_EQ(asked.size(), 1);
    // Covers the opening as well as the click: neither sent the service anything.
    EXPECT_TRUE(service.requests().isEmpty());

    // Ctrl+M now: the match window says the same in words where its list would be.
    controller->searchDanmakuForCurrentFile();
    ASSERT_NE(matchPanel(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return matchPanel()->messageView()->isShowingMessage(); }));
    EXPECT_TRUE(matchPanel()->messageView()->advice().contains(QStringLiteral("请求域名")));
    // findChildren searches the whole tree under the panel, so a message nested in any of its
    // views is caught as well.
    for (HudView* hud : matchPanel()->findChildren<HudView*>()) {
        EXPECT_NE(hud->kind(), HudView::Kind::error) << "an error drawn over the list";
    }
    controller->matchWindowController()->close();

    // Once the address is set, the same button fetches the danmaku.
    Preferences::shared().host.set(service.hostUrl());
    QSignalSpy replaced(controller->session(), &PlaybackSession::danmakuReplaced);
    QTest::mouseClick(note()->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(replaced.wait(10000));
    EXPECT_EQ(replaced.last().at(0).toLongLong(), 1001);
    EXPECT_FALSE(noteShown());
    // Still one: the second click loaded danmaku and did not ask for the setting again.
    EXPECT_EQ(asked.size(), 1);
}

TEST_F(MissingDanmakuTest, AnEpisodeChosenInTheSearchNamesTheItem) {
    const FileRef a = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("a.mp4"));
    const FileRef other = copyMedia(QStringLiteral("red-blue.mkv"), folder, QStringLiteral("other.mkv"));
    // The service knows another file only: a matches nothing and the match window opens empty.
    serve({episode(other, 1002, {1.5})});
    // The match window is the event to wait for here, and the spy must exist before the file is
    // opened.
    QSignalSpy shown(controller.get(), &PlayerViewController::matchWindowShown);
    controller->session()->openFiles({a});
    ASSERT_TRUE(shown.wait(10000));
    ASSERT_NE(matchPanel(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return matchPanel()->messageView()->isShowingMessage(); }));
    EXPECT_EQ(matchPanel()->messageView()->headline(), QStringLiteral("没有找到匹配的剧集"));

    matchPanel()->searchAction();
    auto* search =
        qobject_cast<SearchViewController*>(matchPanel()->searchWindowController()->contentViewController());
    ASSERT_NE(search, nullptr);
    search->searchField()->setText(QStringLiteral("测试"));
    search->searchAction();
    // rowCount() without a parent counts top-level rows only, so this waits for a single search
    // result, not for its episodes.
    ASSERT_TRUE(waitUntil([&] { return search->outlineView()->model()->rowCount() == 1; }));
    MatchOutlineView* list = search->outlineView();
    // The inner index is the first result, the outer one the first episode beneath it; the episode
    // is what gets chosen.
    list->setCurrentIndex(list->model()->index(0, 0, list->model()->index(0, 0)));
    QSignalSpy titles(controller->session(), &PlaybackSession::titleChanged);
    ASSERT_TRUE(playAndWait([&] { QTest::mouseClick(search->chooseButton(), Qt::LeftButton); }));
    // Only the last title counts, so earlier changes on the way do no harm.
    EXPECT_EQ(titles.last().at(0).toString(), QStringLiteral("测试动画 第1002话"));
    EXPECT_TRUE(
        controller->uiView()->title().value_or(QString()).contains(QStringLiteral("测试动画 第1002话")));
    // The open file is still a, yet it carries the danmaku of 1002, served at 1.5 and so kept
    // under second 1.
    EXPECT_EQ(controller->session()->danmakuDic().count(1), 1u);
}

}  // namespace
