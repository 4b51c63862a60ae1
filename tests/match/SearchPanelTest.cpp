#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "match/MatchOutlineView.h"
#include "match/MatchTestSupport.h"
#include "match/SearchViewController.h"
#include "network/NetworkManager.h"
#include "ui/ListMessageView.h"

namespace {

class RecordingSearchDelegate : public QObject, public SearchViewControllerDelegate {
public:
    void didSelectEpisode(SearchViewController*, qint64 episodeId) override { episodes.append(episodeId); }
    QList<qint64> episodes;
};

class SearchPanel : public MatchPanelFixture {
protected:
    void search(const QString& keyword) {
        panel.searchField()->setText(keyword);
        QTest::keyClick(panel.searchField(), Qt::Key_Return);
    }

    SearchViewController panel{NetworkManager::shared()};
};

TEST_F(SearchPanel, SendsTheKeywordAndListsAnswersInTheirOrder) {
    panel.resize(420, 480);
    panel.show();
    search("a");  // every anime: Alpha, Beta and Gamma, in the catalogue's order
    WAIT_EQ(rowTitles(panel.outlineView()), QStringList({"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(childTitles(panel.outlineView(), 0), QStringList({"第1话 出发", "第2话 归来"}));
    // Every anime is open, however many were found.
    for (int row = 0; row < 3; ++row) {
        EXPECT_TRUE(panel.outlineView()->isExpanded(panel.outlineView()->model()->index(row, 0))) << row;
    }
    EXPECT_FALSE(panel.messageView()->isShowingMessage());
    const auto requests = service.requestsFor(FakeService::searchPath());
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().method, "GET");
    EXPECT_EQ(requests.first().queryValue("anime"), "a");

    // Blanks and non-ASCII characters reach the service as typed.
    search("进击 的");
    WAIT_EQ(service.requestsFor(FakeService::searchPath()).size(), 2);
    EXPECT_EQ(service.requestsFor(FakeService::searchPath()).last().queryValue("anime"), "进击 的");
    // Nothing found says so in the list's place, with what to try, and no error.
    WAIT_EQ(panel.outlineView()->model()->rowCount(), 0);
    EXPECT_TRUE(panel.messageView()->isShowingMessage());
    EXPECT_EQ(panel.messageView()->headline(), QStringLiteral("没有找到匹配的剧集"));
    EXPECT_TRUE(panel.messageView()->advice().contains(QStringLiteral("换一个标题")));
    EXPECT_TRUE(hudsOver(&panel, HudView::Kind::error).isEmpty());
    EXPECT_TRUE(hudsOver(&panel, HudView::Kind::loading).isEmpty());
    // A later answer with rows brings the list back.
    search("gamma");
    WAIT_EQ(rowTitles(panel.outlineView()), QStringList({"Gamma"}));
    EXPECT_FALSE(panel.messageView()->isShowingMessage());
}

TEST_F(SearchPanel, EmptyKeywordSendsNothing) {
    panel.show();
    search("beta");
    WAIT_EQ(rowTitles(panel.outlineView()), QStringList({"Beta"}));
    service.clearRequests();

    search("");
    panel.searchAction();
    // A later search proves that nothing was sent in between.
    QSignalSpy received(&service, &FakeService::requestReceived);
    search("gamma");
    ASSERT_TRUE(received.wait(5000));
    const auto requests = service.requestsFor(FakeService::searchPath());
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().queryValue("anime"), "gamma");
}

TEST_F(SearchPanel, ErrorIsSaidInWordsAndKeepsThePreviousResults) {
    panel.resize(420, 480);
    panel.show();

    // Nothing listed yet: the reason takes the list's place.
    FakeService::Answer refusedAtFirst;
    refusedAtFirst.body = R"({"code": 9, "message": "关键词过短", "hasMore": false, "animes": []})";
    service.script(FakeService::searchPath(), refusedAtFirst);
    search("a");
    WAIT_TRUE(panel.messageView()->isShowingMessage());
    EXPECT_EQ(panel.messageView()->headline(), QStringLiteral("搜索失败"));
    EXPECT_EQ(panel.messageView()->advice(), QStringLiteral("关键词过短"));
    EXPECT_TRUE(hudsOver(&panel, HudView::Kind::error).isEmpty());
    service.clearScripts();

    search("alpha");
    WAIT_EQ(rowTitles(panel.outlineView()), QStringList({"Alpha"}));
    EXPECT_FALSE(panel.messageView()->isShowingMessage());

    struct Case {
        const char* name;
        FakeService::Answer answer;
        QString message;  // empty: any text
    };
    FakeService::Answer refused;
    refused.body = R"({"code": 9, "message": "关键词过短", "hasMore": false, "animes": []})";
    FakeService::Answer dropped;
    dropped.closeConnection = true;
    FakeService::Answer garbage;
    garbage.body = "{not json";

    for (const Case& c : {Case{"refused", refused, QStringLiteral("关键词过短")},
                          Case{"dropped", dropped, {}}, Case{"garbage", garbage, {}}}) {
        SCOPED_TRACE(c.name);
        service.script(FakeService::searchPath(), c.answer);
        const int before = static_cast<int>(service.requestsFor(FakeService::searchPath()).size());
        panel.messageView()->setNote(QString());
        search("beta");
        // A dropped connection may be tried once more by the HTTP client.
        WAIT_TRUE(service.requestsFor(FakeService::searchPath()).size() > before);
        // Said under the rows, never drawn over them.
        WAIT_TRUE(!panel.messageView()->note().isEmpty());
        const QString shown = panel.messageView()->note();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("搜索失败：")));
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(shown.endsWith(c.message)) << shown.toStdString();
        }
        EXPECT_TRUE(panel.messageView()->noteLabel()->isVisible());
        EXPECT_TRUE(hudsOver(&panel, HudView::Kind::error).isEmpty());
        EXPECT_FALSE(panel.messageView()->isShowingMessage());
        EXPECT_EQ(rowTitles(panel.outlineView()), QStringList({"Alpha"}));
        EXPECT_EQ(panel.dataSource().size(), 1);
    }
    // The next answer clears the note.
    service.clearScripts();
    search("beta");
    WAIT_EQ(rowTitles(panel.outlineView()), QStringList({"Beta"}));
    EXPECT_TRUE(panel.messageView()->note().isEmpty());
}

TEST_F(SearchPanel, DoubleClickHandsTheEpisodeBack) {
    RecordingSearchDelegate delegate;
    panel.setDelegate(&delegate);
    panel.resize(420, 480);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    search("a");
    WAIT_EQ(panel.outlineView()->model()->rowCount(), 3);

    panel.doubleAction();  // nothing selected
    doubleClickRow(panel.outlineView(), "Beta");
    EXPECT_TRUE(delegate.episodes.isEmpty());

    doubleClickRow(panel.outlineView(), "剧场版");
    doubleClickRow(panel.outlineView(), "OVA 1");
    EXPECT_EQ(delegate.episodes, QList<qint64>({2001, 3001}));
}

TEST_F(SearchPanel, AClickSelectsAndChooseOrReturnConfirms) {
    RecordingSearchDelegate delegate;
    panel.setDelegate(&delegate);
    panel.resize(420, 480);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    EXPECT_FALSE(panel.chooseButton()->isEnabled());
    search("a");
    WAIT_EQ(panel.outlineView()->model()->rowCount(), 3);

    // An anime row is no choice: the button stays off.
    clickRow(panel.outlineView(), "Beta");
    EXPECT_FALSE(panel.chooseButton()->isEnabled());
    // One click selects an episode and chooses nothing yet; "选择" confirms it.
    clickRow(panel.outlineView(), "第2话 归来");
    EXPECT_TRUE(delegate.episodes.isEmpty());
    ASSERT_TRUE(panel.chooseButton()->isEnabled());
    QTest::mouseClick(panel.chooseButton(), Qt::LeftButton);
    EXPECT_EQ(delegate.episodes, QList<qint64>({1002}));
    // Return in the list confirms the same way.
    clickRow(panel.outlineView(), "OVA 1");
    QTest::keyClick(panel.outlineView(), Qt::Key_Return);
    EXPECT_EQ(delegate.episodes, QList<qint64>({1002, 3001}));
}

TEST_F(SearchPanel, AnswerForAGonePanelIsDropped) {
    FakeService::Answer late;
    late.body = R"({"animes": [{"animeId": 1, "animeTitle": "Late", "episodes": []}]})";
    late.delayMs = 200;
    service.script(FakeService::searchPath(), late);

    auto* gone = new SearchViewController(NetworkManager::shared());
    gone->show();
    gone->searchField()->setText("late");
    gone->searchAction();
    WAIT_EQ(service.requestsFor(FakeService::searchPath()).size(), 1);
    delete gone;
    // The same late answer, asked for later, reaches a live panel after the first one has
    // arrived for the gone panel, where it changed nothing.
    panel.show();
    search("late");
    WAIT_EQ(rowTitles(panel.outlineView()), QStringList({"Late"}));
}

}  // namespace
