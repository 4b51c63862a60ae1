/*
 * Drives the match panel as a user would, against a local fake service, and checks what the list,
 * message view, overlays and delegate end up with. Two starting points recur: a panel built with
 * twoAnime() has rows and asks nothing until startRequestData(), while one built from the file
 * alone asks once it is shown. Answers come from the fixture's catalogue unless a test scripts
 * another, so script() has to come before the request. Replies arrive through the event loop, so
 * tests wait for one visible result before reading the rest. Choices travel from a row, button,
 * menu or search window to the panel, and from there to the recording delegate.
 */
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "match/MatchItemModel.h"
#include "match/MatchOutlineView.h"
#include "match/MatchTestSupport.h"
#include "match/MatchsViewController.h"
#include "match/SearchViewController.h"
#include "network/Match.h"
#include "network/NetworkManager.h"
#include "storage/Preferences.h"
#include "ui/HudLoadingView.h"
#include "ui/ListMessageView.h"
#include "ui/WindowController.h"

namespace {

using MatchPanel = MatchPanelFixture;

// Episodes 11 and 12 of anime 1 are split by episode 21 of anime 2, so the panel has to group them
// rather than rely on neighbours. Titles sort in descending order, which makes "B anime" row 0 and
// "A anime" row 1; the tests below use those row numbers.
MatchCollection twoAnime() {
    Match a1{11, 1, "A anime", "A 第1话", EpisodeType::tvSeries, "TV动画", 0};
    Match b1{21, 2, "B anime", "B 第1话", EpisodeType::movie, "剧场版", 0};
    Match a2{12, 1, "A anime", "A 第2话", EpisodeType::ova, "OVA", 0};
    return MatchCollection{false, {a1, b1, a2}};
}

// Recognises a search window by its central widget, not by its title. The visibility test leaves
// out a window that is closed but not yet deleted.
QList<QMainWindow*> openSearchWindows() {
    QList<QMainWindow*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<QMainWindow*>(widget);
        if (window && window->isVisible() && qobject_cast<SearchViewController*>(window->centralWidget())) {
            windows.append(window);
        }
    }
    return windows;
}

TEST_F(MatchPanel, RowsGivenAtConstructionAskNothingUntilRefresh) {
    MatchsViewController panel(NetworkManager::shared(), file, twoAnime());
    panel.show();
    ASSERT_TRUE(panel.dataFromInit());
    EXPECT_EQ(panel.title(), QStringLiteral("弹幕匹配结果"));
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("弹幕匹配结果"));
    EXPECT_EQ(rowTitles(panel.outlineView()), QStringList({"B anime", "A anime"}));
    EXPECT_EQ(childTitles(panel.outlineView(), 1), QStringList({"A 第1话", "A 第2话"}));
    EXPECT_EQ(panel.outlineView()->model()->index(1, 0).data(MatchItemModel::TypeDescRole).toString(),
              "TV动画");
    EXPECT_TRUE(panel.outlineView()->isExpanded(panel.outlineView()->model()->index(1, 0)));

    // Nothing is asked while the panel shows what it was given.
    QCoreApplication::processEvents();
    // Pending events are run first, so that work queued by show() gets its turn before the request
    // log is read.
    EXPECT_TRUE(service.requests().isEmpty());

    // The spy has to exist before the request starts, or the signal could be missed. wait() gives
    // up with false after five seconds.
    QSignalSpy received(&service, &FakeService::requestReceived);
    panel.startRequestData();
    ASSERT_TRUE(received.wait(5000));
    const auto requests = service.requestsFor(FakeService::matchPath());
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(requests.first().body).object();
    EXPECT_EQ(body.value("fileName").toString(), kFileName);
    EXPECT_EQ(body.value("matchMode").toString(), "hashAndFileName");
    // The size travels as a JSON string: toString() on a JSON number would give an empty string
    // and fail here. 4096 is the number of bytes SetUp() writes into the video.
    EXPECT_EQ(body.value("fileSize").toString(), "4096");

    // The catalogue's answer replaces the rows: Beta > Alpha, Alpha's episodes in answer order.
    WAIT_EQ(rowTitles(panel.outlineView()), QStringList({"Beta", "Alpha"}));
    // Of the four catalogue entries, 1001, 2001 and 1002 list this file name. "Gamma" lists
    // another one and so stays out of the rows.
    EXPECT_EQ(childTitles(panel.outlineView(), 1), QStringList({"第1话 出发", "第2话 归来"}));
    EXPECT_TRUE(hudsOver(&panel, HudView::Kind::error).isEmpty());
}

TEST_F(MatchPanel, FileAloneFetchesOnLoadBehindTheLoadingOverlay) {
    FakeService::Answer late;
    late.body = QJsonDocument(QJsonObject{{"isMatched", false},
                                          {"matches", QJsonArray{QJsonObject{{"episodeId", 5},
                                                                             {"animeId", 50},
                                                                             {"animeTitle", "Late"},
                                                                             {"episodeTitle", "ep"},
                                                                             {"typeDescription", "Web"}}}}})
                    .toJson();
    // Holding the answer back for 400 ms leaves a gap in which the loading overlay can be seen
    // over a still empty list.
    late.delayMs = 400;
    service.script(FakeService::matchPath(), late);

    MatchsViewController panel(NetworkManager::shared(), file);
    EXPECT_FALSE(panel.dataFromInit());
    EXPECT_TRUE(service.requests().isEmpty());  // not before the view loads
    panel.resize(420, 360);
    panel.show();

    // Waits for the request to arrive, not for its answer, so the two checks that follow see the
    // panel between the two.
    WAIT_EQ(service.requestsFor(FakeService::matchPath()).size(), 1);
    EXPECT_EQ(hudsOver(&panel, HudView::Kind::loading).size(), 1);
    EXPECT_EQ(panel.outlineView()->model()->rowCount(), 0);

    WAIT_EQ(rowTitles(panel.outlineView()), QStringList({"Late"}));
    EXPECT_TRUE(hudsOver(&panel, HudView::Kind::loading).isEmpty());
    EXPECT_TRUE(hudsOver(&panel, HudView::Kind::error).isEmpty());
    EXPECT_EQ(panel.dataSource().size(), 1);
}

TEST_F(MatchPanel, EmptyAnswerSaysSoWithWhatToTry) {
    FakeService::Answer empty;
    empty.body = R"({"isMatched": false, "matches": []})";
    service.script(FakeService::matchPath(), empty);

    MatchsViewController panel(NetworkManager::shared(), file, twoAnime());
    panel.show();
    EXPECT_FALSE(panel.messageView()->isShowingMessage());
    panel.startRequestData();
    // The panel starts with two rows, so a count of zero cannot be met before the empty answer has
    // been applied. The message checks after it therefore need no wait of their own.
    WAIT_EQ(panel.outlineView()->model()->rowCount(), 0);
    EXPECT_TRUE(panel.messageView()->isShowingMessage());
    EXPECT_EQ(panel.messageView()->headline(), QStringLiteral("没有找到匹配的剧集"));
    // The advice names the buttons that help: another title, or the video alone.
    EXPECT_TRUE(panel.messageView()->advice().contains(QStringLiteral("搜索更多弹幕")));
    EXPECT_TRUE(panel.messageView()->advice().contains(QStringLiteral("直接播放")));
    EXPECT_TRUE(hudsOver(&panel, HudView::Kind::error).isEmpty());
    WAIT_TRUE(hudsOver(&panel, HudView::Kind::loading).isEmpty());
}

TEST_F(MatchPanel, FailedFetchIsSaidInWordsAndKeepsTheRows) {
    struct Case {
        const char* name;
        FakeService::Answer answer;
    };
    // The three failures break at different stages: no reply at all, a reply whose body is not
    // JSON, and valid JSON whose top level is an array instead of an object. The panel is expected
    // to treat them alike.
    FakeService::Answer dropped;
    dropped.closeConnection = true;
    FakeService::Answer notJson;
    notJson.status = 500;
    notJson.body = "<html>oops</html>";
    notJson.contentType = "text/html";
    FakeService::Answer array;
    array.body = "[1, 2]";

    for (const Case& c :
         {Case{"dropped connection", dropped}, Case{"not JSON", notJson}, Case{"not an object", array}}) {
        SCOPED_TRACE(c.name);
        // Scripted once per case although two panels ask in turn; the second one depends on
        // getting the same failure as the first.
        service.script(FakeService::matchPath(), c.answer);
        // Rows given: they stay, and the reason is a line under them.
        MatchsViewController panel(NetworkManager::shared(), file, twoAnime());
        panel.resize(420, 360);
        panel.show();
        panel.startRequestData();
        // The note is empty until the fetch has failed, so it marks the moment from which the kept
        // rows and the absent full message can be checked.
        WAIT_TRUE(!panel.messageView()->note().isEmpty());
        EXPECT_TRUE(panel.messageView()->note().startsWith(QStringLiteral("刷新失败：")));
        EXPECT_FALSE(panel.messageView()->isShowingMessage());
        EXPECT_EQ(rowTitles(panel.outlineView()), QStringList({"B anime", "A anime"}));
        WAIT_TRUE(hudsOver(&panel, HudView::Kind::loading).isEmpty());
        EXPECT_TRUE(hudsOver(&panel, HudView::Kind::error).isEmpty());

        // Nothing to list (the re-match of a playing file): the reason takes the list's place.
        MatchsViewController bare(NetworkManager::shared(), file);
        bare.resize(420, 360);
        bare.show();
        WAIT_TRUE(bare.messageView()->isShowingMessage());
        EXPECT_EQ(bare.messageView()->headline(), QStringLiteral("没有拿到匹配结果"));
        EXPECT_FALSE(bare.messageView()->advice().isEmpty());
        EXPECT_TRUE(bare.messageView()->note().isEmpty());
        WAIT_TRUE(hudsOver(&bare, HudView::Kind::loading).isEmpty());
        EXPECT_TRUE(hudsOver(&bare, HudView::Kind::error).isEmpty());
    }
}

TEST_F(MatchPanel, AnUnsetServiceAddressIsNamedInThePanel) {
    // SetUp() has pointed the host at the fake service; this puts the default back before the
    // panel is built, so its fetch on show meets an unset address. The request log then proves
    // that the fake service was not asked.
    Preferences::shared().host.set(Preferences::kDefaultHost);
    MatchsViewController panel(NetworkManager::shared(), file);
    panel.resize(420, 360);
    panel.show();
    WAIT_TRUE(panel.messageView()->isShowingMessage());
    EXPECT_TRUE(panel.messageView()->advice().contains(QStringLiteral("请求域名")));
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(MatchPanel, RefusalWithACollectionRebuildsTheListAndShowsTheMessage) {
    FakeService::Answer refused;
    // Unlike the failures above, this body is a well-formed object with a match list, only with a
    // non-zero code. The empty list is therefore taken over, and the two given rows go, while the
    // service's own message becomes the advice.
    refused.body = R"({"code": 7, "message": "服务暂停", "isMatched": false, "matches": []})";
    service.script(FakeService::matchPath(), refused);

    MatchsViewController panel(NetworkManager::shared(), file, twoAnime());
    panel.show();
    panel.startRequestData();
    // The advice is compared inside the wait because it holds the service's text only after the
    // answer; headline and row count are then read at once.
    WAIT_TRUE(panel.messageView()->advice() == QStringLiteral("服务暂停"));
    EXPECT_EQ(panel.messageView()->headline(), QStringLiteral("没有拿到匹配结果"));
    EXPECT_EQ(panel.outlineView()->model()->rowCount(), 0);
}

TEST_F(MatchPanel, DoubleClickOnAnEpisodeChoosesIt) {
    RecordingMatchDelegate delegate;
    MatchsViewController panel(NetworkManager::shared(), file, twoAnime());
    panel.setDelegate(&delegate);
    panel.resize(420, 360);
    panel.show();
    // Clicks are aimed at row positions, which are dependable only once the window is on screen
    // and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));

    // Nothing selected: nothing happens.
    panel.doubleAction();
    EXPECT_TRUE(delegate.episodes.isEmpty());

    // Anime rows do nothing.
    doubleClickRow(panel.outlineView(), "A anime");
    EXPECT_TRUE(delegate.episodes.isEmpty());

    // Opens the anime rows again whatever the double-click did to them, so that the episode rows
    // have a place to be clicked.
    panel.outlineView()->expandAll();
    doubleClickRow(panel.outlineView(), "A 第2话");
    // A double-click sends a single click first. Exactly one entry shows that the whole gesture
    // chooses the episode once.
    ASSERT_EQ(delegate.episodes, QList<qint64>({12}));
    EXPECT_EQ(delegate.panels.first(), &panel);

    doubleClickRow(panel.outlineView(), "B 第1话");
    // The delegate's log is not cleared between steps, so each check lists the earlier choices
    // too: 12, then 21, then 11.
    EXPECT_EQ(delegate.episodes, QList<qint64>({12, 21}));

    // Return chooses the selected episode too; on an anime row it only opens or closes it.
    MatchOutlineView* list = panel.outlineView();
    // Row 1 is "A anime", and its child 0 is episode 11, the one id not chosen so far.
    const QModelIndex anime = list->model()->index(1, 0);
    list->setCurrentIndex(list->model()->index(0, 0, anime));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(delegate.episodes, QList<qint64>({12, 21, 11}));
    list->setCurrentIndex(anime);
    QTest::keyClick(list, Qt::Key_Enter);
    // expandAll() left the anime open, so the key closes it. Return and the keypad's Enter are
    // different key codes, and the test uses one on each kind of row.
    EXPECT_FALSE(list->isExpanded(anime));
    EXPECT_EQ(delegate.episodes.size(), 3);
}

TEST_F(MatchPanel, AClickSelectsAndChooseConfirms) {
    RecordingMatchDelegate delegate;
    MatchsViewController panel(NetworkManager::shared(), file, twoAnime());
    panel.setDelegate(&delegate);
    panel.resize(480, 400);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // Every episode is in sight at once.
    EXPECT_TRUE(panel.outlineView()->isExpanded(panel.outlineView()->model()->index(0, 0)));
    EXPECT_TRUE(panel.outlineView()->isExpanded(panel.outlineView()->model()->index(1, 0)));
    // Nothing is selected yet. The button follows the kind of row selected: it stays off for an
    // anime and turns on for an episode.
    EXPECT_FALSE(panel.chooseButton()->isEnabled());

    clickRow(panel.outlineView(), "A anime");
    EXPECT_FALSE(panel.chooseButton()->isEnabled());
    clickRow(panel.outlineView(), "A 第2话");
    // A single click on an episode only selects it; the delegate hears of it when the button is
    // pressed.
    EXPECT_TRUE(delegate.episodes.isEmpty());
    ASSERT_TRUE(panel.chooseButton()->isEnabled());
    QTest::mouseClick(panel.chooseButton(), Qt::LeftButton);
    EXPECT_EQ(delegate.episodes, QList<qint64>({12}));
    // The choice carries its titles, for the player's title.
    const std::optional<Match> choice = panel.choiceFor(12);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->animeTitle, QStringLiteral("A anime"));
    EXPECT_EQ(choice->episodeTitle, QStringLiteral("A 第2话"));
}

TEST_F(MatchPanel, DelegateIsHeldWeakly) {
    MatchsViewController panel(NetworkManager::shared(), file, twoAnime());
    {
        // The delegate dies at the end of this inner scope while the panel lives on. The panel
        // must then report null rather than keep a dangling pointer.
        RecordingMatchDelegate delegate;
        panel.setDelegate(&delegate);
        EXPECT_EQ(panel.delegate(), &delegate);
    }
    EXPECT_EQ(panel.delegate(), nullptr);
    panel.resize(420, 360);
    panel.show();
    // Goes through the choosing path with no delegate left, which has to end quietly instead of
    // calling the destroyed object.
    doubleClickRow(panel.outlineView(), "A 第1话");
    panel.playNow();  // nobody listens: nothing happens, nothing breaks
}

TEST_F(MatchPanel, ContextMenuOffersRefreshSearchAndPlayNow) {
    RecordingMatchDelegate delegate;
    MatchsViewController panel(NetworkManager::shared(), file, twoAnime());
    panel.setDelegate(&delegate);
    panel.resize(420, 360);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));

    QStringList texts;
    for (QAction* action : panel.contextMenuActions()) {
        texts << action->text();
        EXPECT_TRUE(action->shortcut().isEmpty());
    }
    EXPECT_EQ(texts, QStringList({"刷新", "搜索更多弹幕", "直接播放"}));

    // A right-click over the list opens that menu; choosing "直接播放" in it plays the file.
    QStringList shown;
    // Armed before the event is sent, because the menu holds up sendEvent() until it is closed.
    // The timer fires inside the menu's own event loop, reads the entries, triggers the third and
    // closes it; without that close the test would hang.
    QTimer::singleShot(0, [&shown] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            shown << action->text();
        }
        menu->actions().at(2)->trigger();
        menu->close();
    });
    QWidget* viewport = panel.outlineView()->viewport();
    const QPoint at = panel.outlineView()->visualRect(panel.outlineView()->model()->index(0, 0)).center();
    // The event carries the same point twice: in viewport coordinates to find the row, and in
    // global ones to place the menu.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    EXPECT_EQ(shown, texts);
    EXPECT_EQ(delegate.playNowCount, 1);
    // value(0) yields null when the list is empty, so a missing call fails the check instead of
    // going out of range.
    EXPECT_EQ(delegate.panels.value(0), &panel);

    // The same commands sit below the list as buttons, with "选择" last.
    QStringList buttons;
    for (QPushButton* button : panel.buttonBar()->findChildren<QPushButton*>()) {
        buttons << button->text();
    }
    EXPECT_EQ(buttons, texts + QStringList({"选择"}));
    // Index 2 is "直接播放" in the bar as in the menu. The count rises from 1 to 2, so the button
    // reaches the delegate the same way.
    QTest::mouseClick(panel.buttonBar()->findChildren<QPushButton*>().at(2), Qt::LeftButton);
    EXPECT_EQ(delegate.playNowCount, 2);

    // "刷新" asks the service again.
    QSignalSpy received(&service, &FakeService::requestReceived);
    panel.contextMenuActions().at(0)->trigger();
    ASSERT_TRUE(received.wait(5000));
    // A total of one also shows that opening the menu and playing the file twice asked the service
    // nothing.
    EXPECT_EQ(service.requestsFor(FakeService::matchPath()).size(), 1);
    // ... and takes the answer: the busy indicator goes, and no request is left in flight.
    const auto busy = [&panel] {
        const auto huds = panel.findChildren<HudLoadingView*>();
        return std::any_of(huds.begin(), huds.end(),
                           [](const HudLoadingView* hud) { return hud->isVisible(); });
    };
    QTRY_VERIFY(!busy());
}

TEST_F(MatchPanel, SearchOpensOneFloatingWindowAtMost) {
    // Allocated on the heap because the last part of the test deletes the panel while its search
    // window is open.
    auto* panel = new MatchsViewController(NetworkManager::shared(), file, twoAnime());
    panel->resize(420, 360);
    panel->show();

    panel->contextMenuActions().at(1)->trigger();
    // QPointer turns null when its object is destroyed, so the test can watch windows and
    // controllers disappear without touching freed memory.
    QPointer<WindowController> first = panel->searchWindowController();
    ASSERT_TRUE(first);
    QPointer<QMainWindow> firstWindow = first->window();
    ASSERT_TRUE(firstWindow);
    EXPECT_TRUE(firstWindow->isVisible());
    EXPECT_TRUE(firstWindow->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(firstWindow->windowTitle(), QStringLiteral("搜索结果"));
    EXPECT_NE(qobject_cast<SearchViewController*>(first->contentViewController()), nullptr);

    panel->contextMenuActions().at(1)->trigger();
    QPointer<WindowController> second = panel->searchWindowController();
    ASSERT_TRUE(second);
    // A second search replaces the window instead of raising the old one. The old controller and
    // window may go a little later, in the event loop, hence the wait that follows.
    EXPECT_NE(first, second);
    WAIT_TRUE(first.isNull() && firstWindow.isNull());
    EXPECT_EQ(openSearchWindows(), QList<QMainWindow*>({second->window()}));

    // Closing the search window makes the panel forget it.
    QPointer<QMainWindow> secondWindow = second->window();
    secondWindow->close();
    // The panel must forget the controller as soon as close() returns; the deletion of the objects
    // themselves is waited for separately.
    EXPECT_EQ(panel->searchWindowController(), nullptr);
    WAIT_TRUE(second.isNull() && secondWindow.isNull());

    // The panel takes an open search window with it.
    panel->searchAction();
    QPointer<WindowController> third = panel->searchWindowController();
    ASSERT_TRUE(third);
    QPointer<QMainWindow> thirdWindow = third->window();
    // Neither the controller nor its window may outlive the panel, since the search reports its
    // choice to the panel as its delegate.
    delete panel;
    WAIT_TRUE(third.isNull() && thirdWindow.isNull());
    EXPECT_TRUE(openSearchWindows().isEmpty());
}

TEST_F(MatchPanel, EpisodeChosenInTheSearchReachesThePlayer) {
    RecordingMatchDelegate delegate;
    MatchsViewController panel(NetworkManager::shared(), file, twoAnime());
    panel.setDelegate(&delegate);
    panel.show();
    panel.searchAction();
    auto* search =
        qobject_cast<SearchViewController*>(panel.searchWindowController()->contentViewController());
    ASSERT_NE(search, nullptr);
    // This link carries the choice: the search view tells the panel, and the panel tells its own
    // delegate.
    EXPECT_EQ(search->delegate(), &panel);
    // The field starts with the show's name read from the file name ("Sample Episode 01.mkv").
    EXPECT_EQ(search->searchField()->text(), QStringLiteral("Sample Episode"));

    // The field is already filled in, so without clearing it the typed text would be mixed with
    // "Sample Episode".
    search->searchField()->clear();
    QTest::keyClicks(search->searchField(), "alpha");
    QTest::keyClick(search->searchField(), Qt::Key_Return);
    WAIT_EQ(rowTitles(search->outlineView()), QStringList({"Alpha"}));
    doubleClickRow(search->outlineView(), "第2话 归来");
    // 1002 is not among the ids from twoAnime() (11, 12 and 21), so it can have come only from the
    // search result.
    EXPECT_EQ(delegate.episodes, QList<qint64>({1002}));
    // The delegate is handed the panel, not the search view, and so need not know where the
    // episode was found.
    EXPECT_EQ(delegate.panels, QList<MatchsViewController*>({&panel}));
    // The episode found by the search is named by its titles, as one from the list is.
    const std::optional<Match> choice = panel.choiceFor(1002);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->animeTitle, QStringLiteral("Alpha"));
    EXPECT_EQ(choice->episodeTitle, QStringLiteral("第2话 归来"));
}

}  // namespace
