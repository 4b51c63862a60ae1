// How the client ends every way a service can misbehave: each within its deadline, with a
// description that says what happened, and with nothing cached.
#include <QDir>
#include <QElapsedTimer>
#include <QNetworkReply>

#include "NetworkTestSupport.h"

namespace {

constexpr int kTransferTimeoutMs = 700;
constexpr int kCommentDeadlineMs = 1500;
constexpr int kOtherDeadlineMs = 1000;

class ServiceFaultsTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        NetworkManager::shared().setTransferTimeout(kTransferTimeoutMs);
        NetworkManager::shared().setDeadlines(kCommentDeadlineMs, kOtherDeadlineMs);
    }
};

}  // namespace

TEST_F(ServiceFaultsTest, EveryFaultOfACommentDownloadEndsInAClearErrorAndCachesNothing) {
    using Fault = FakeService::Fault;
    const QString message = FakeService::faultMessage();
    const struct {
        Fault fault;
        QString domain;
        QString description;  // exact, or when it ends in "…" the start of it
    } cases[] = {
        // The status and that the answer is not the service's data, not the parser's jargon.
        {Fault::http500Html, NetworkError::parseDomain,
         "数据解析失败：服务器的应答（HTTP 500）不是弹幕服务的数据（…"},
        {Fault::nonJson, NetworkError::parseDomain,
         "数据解析失败：服务器的应答（HTTP 200）不是弹幕服务的数据（…"},
        {Fault::jsonArray, NetworkError::domain, "数据格式错误：服务器的应答（HTTP 200）不是一个 JSON 对象"},
        // The service's other ways of saying no carry its own explanation.
        {Fault::successFalse, ResponseError::domain, message},
        {Fault::errorCode, ResponseError::domain, message},
        {Fault::truncatedBody, NetworkError::transportDomain, QString()},  // names the host, below
        // Bytes keep coming, but not the whole answer: the overall deadline ends it.
        {Fault::trickle, NetworkError::transportDomain, "网络请求超时：服务器没有在 1.5 秒内答完"},
        // Nothing comes at all: the transfer time-out ends it first.
        {Fault::noAnswer, NetworkError::transportDomain, "网络请求超时：服务器 0.7 秒没有传来任何数据"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(FakeService::faultName(c.fault).toStdString());
        service.script(FakeService::commentPath(1001), FakeService::faultAnswer(c.fault));
        QElapsedTimer clock;
        clock.start();
        const Probe<CommentCollection> probe = comments(1001);
        ASSERT_TRUE(probe->called);
        EXPECT_LT(clock.elapsed(), kCommentDeadlineMs + 1000);
        ASSERT_TRUE(probe->error);
        EXPECT_EQ(probe->error->domain(), c.domain);
        QString expected = c.description;
        if (c.fault == Fault::truncatedBody) {
            expected =
                QStringLiteral("网络请求失败：服务器 127.0.0.1:%1 没有答完就断开了连接").arg(service.port());
        }
        if (expected.endsWith(QStringLiteral("…"))) {
            EXPECT_TRUE(probe->error->description().startsWith(expected.chopped(1)))
                << probe->error->description().toStdString();
        } else {
            EXPECT_EQ(probe->error->description(), expected);
        }
        EXPECT_FALSE(QFile::exists(commentCachePath(1001)));
    }
}

TEST_F(ServiceFaultsTest, ARefusedMatchIsAnErrorNotAnEmptyResult) {
    const FileRef file = makeFile("exact.mkv", exactContent());
    for (const auto fault : {FakeService::Fault::successFalse, FakeService::Fault::errorCode}) {
        SCOPED_TRACE(FakeService::faultName(fault).toStdString());
        service.script(FakeService::matchPath(), FakeService::faultAnswer(fault));
        const MatchRun run = match(*file);
        ASSERT_TRUE(run.probe->error);
        EXPECT_EQ(run.probe->error->domain(), ResponseError::domain);
        EXPECT_NE(run.probe->error->code(), 0);
        EXPECT_EQ(run.probe->error->description(), FakeService::faultMessage());
    }
}

TEST_F(ServiceFaultsTest, RefusalsWithoutAMessageStillSaySo) {
    const struct {
        const char* body;
        int code;
    } cases[] = {
        {R"({"success": false})", 1},
        {R"({"errorCode": 7})", 7},
        // The first way of saying no wins, with its own message.
        {R"({"code": 3, "message": "维护中", "errorCode": 7, "errorMessage": "other"})", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        service.script(FakeService::searchPath(), answer(200, c.body));
        const Probe<SearchResult> probe = search("keyword");
        ASSERT_TRUE(probe->error);
        EXPECT_EQ(probe->error->code(), c.code);
        EXPECT_FALSE(probe->error->description().isEmpty());
    }
    service.script(FakeService::searchPath(), answer(200, R"({"success": true, "errorCode": 0})"));
    EXPECT_FALSE(search("keyword")->error);
}

TEST_F(ServiceFaultsTest, ARefusalCachedByAnEarlierVersionIsFetchedAgain) {
    QDir().mkpath(QFileInfo(commentCachePath(1001)).absolutePath());
    QFile cached(commentCachePath(1001));
    ASSERT_TRUE(cached.open(QIODevice::WriteOnly));
    cached.write(FakeService::faultAnswer(FakeService::Fault::successFalse).body);
    cached.close();
    const Probe<CommentCollection> probe = comments(1001);
    ASSERT_TRUE(probe->called);
    EXPECT_FALSE(probe->insideCall);
    EXPECT_FALSE(probe->error);
    EXPECT_EQ(probe->result->collection.size(), 2);
    EXPECT_EQ(service.requestsFor(FakeService::commentPath(1001)).size(), 1);
}

TEST_F(ServiceFaultsTest, AServiceThatIsNotThereIsNamed) {
    // A port that was just listened on and is closed again refuses connections.
    quint16 closedPort = 0;
    {
        FakeService gone;
        ASSERT_TRUE(gone.start());
        closedPort = gone.port();
    }
    Preferences::shared().host.set(QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
    const Probe<SearchResult> probe = search("keyword");
    ASSERT_TRUE(probe->error);
    EXPECT_EQ(probe->error->code(), QNetworkReply::ConnectionRefusedError);
    EXPECT_EQ(probe->error->description(),
              QStringLiteral("网络请求失败：无法连接到服务器 127.0.0.1:%1（连接被拒绝）").arg(closedPort));
}

TEST_F(ServiceFaultsTest, EachKindOfRequestHasItsOwnDeadline) {
    const FakeService::Answer trickle = FakeService::faultAnswer(FakeService::Fault::trickle);
    service.script(FakeService::searchPath(), trickle);
    service.script(FakeService::updatePath(), trickle);
    const Probe<SearchResult> probe = search("keyword");
    ASSERT_TRUE(probe->error);
    EXPECT_EQ(probe->error->description(), "网络请求超时：服务器没有在 1 秒内答完");

    auto update = std::make_shared<std::optional<Response<UpdateInfo>>>();
    NetworkManager::shared().checkUpdate([update](const Response<UpdateInfo>& r) { *update = r; });
    ASSERT_TRUE(QTest::qWaitFor([update] { return update->has_value(); }, kWaitMs));
    ASSERT_TRUE((*update)->error);
    EXPECT_EQ((*update)->error->code(), QNetworkReply::TimeoutError);
}

TEST_F(ServiceFaultsTest, EndingTheSessionDropsARequestThatHangs) {
    service.script(FakeService::searchPath(), FakeService::faultAnswer(FakeService::Fault::noAnswer));
    Probe<SearchResult> hanging;
    NetworkManager::shared().searchWithKeyword("keyword", hanging.completion());
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return !service.requestsFor(FakeService::searchPath()).isEmpty(); }, kWaitMs));
    NetworkManager::shared().endSession();
    // Past the transfer time-out the request would have had: nothing is called.
    EXPECT_FALSE(hanging.wait(kTransferTimeoutMs * 2));

    // The next request goes through a new session.
    service.clearScripts();
    const Probe<SearchResult> next = search("keyword");
    EXPECT_TRUE(next->called);
    EXPECT_FALSE(next->error);
}
