// The service client: matching then comments, comment downloads and their cache, search,
// what every operation does with answers and failures, and the update check.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QNetworkReply>
#include <QTimer>

#include "NetworkTestSupport.h"
#include "network/FileHashCache.h"
#include "network/NetworkError.h"
#include "storage/CacheManager.h"
#include "storage/LibraryStore.h"
#include "support/TvlCategory.h"

// ---- danmakuWithFile ---------------------------------------------------------------------

TEST_F(ServiceTest, OneExactMatchGoesStraightToTheComments) {
    // SetUp switches fastMatch on, and the catalogue lists the MD5 of these bytes for episode 1001
    // alone. One certain match is therefore enough to skip the match completion and request the
    // comments at once.
    const FileRef file = makeFile("exact.mkv", exactContent());
    DanmakuRun run = danmakuWithFile(*file);

    EXPECT_FALSE(run.matchProbe->called);
    ASSERT_EQ(*run.danmakuCalls, 1);
    EXPECT_EQ(*run.episodeId, 1001);
    EXPECT_FALSE(*run.danmakuError);
    ASSERT_TRUE(*run.comments);
    ASSERT_EQ((*run.comments)->collection.size(), 2);
    EXPECT_EQ((*run.comments)->collection.first().message, "第一条");
    // 0.5 comes once the file is hashed and 0.7 once the match is answered, before the comment
    // request ends at 1.0. The exact list also fixes the number of reports, so an additional or
    // repeated step fails here.
    EXPECT_EQ(*run.progress, (QList<double>{0.5, 0.7, 1.0}));

    ASSERT_EQ(service.requests().size(), 2);
    EXPECT_EQ(service.requests().at(0).path, "/api/v2/match");
    EXPECT_EQ(service.requests().at(1).method, "GET");
    EXPECT_EQ(service.requests().at(1).path, "/api/v2/comment/1001");
    EXPECT_EQ(service.requests().at(1).query, "withRelated=true");
    expectLogLine("根据文件直接搜索弹幕 file: ", kDanmakuWithFileFunction);
    expectLogLine("根据文件直接搜索弹幕 精确匹配 matched: ", kDanmakuWithFileFunction);
    // The helper stops waiting at the first completion. Running the event loop for another 50 ms
    // gives a second danmaku call or a late match completion the chance to show up before the
    // counts are checked again.
    QTest::qWait(50);
    EXPECT_EQ(*run.danmakuCalls, 1);
    EXPECT_FALSE(run.matchProbe->called);
}

// With the hash already stored under the file's url there is no hashing to report, so the 0.5 step
// of the uncached run is missing and the first value is 0.7.
TEST_F(ServiceTest, FastMatchFromCacheJumpsProgressToSevenTenths) {
    const FileRef file = makeFile("exact.mkv", exactContent());
    // The assertion is on a false return, which is how storeHash reports success here. The stored
    // value has to be the real MD5 of the file, or the catalogue would not find episode 1001 by
    // hash.
    ASSERT_FALSE(FileHashCache(LibraryStore::shared()).storeHash(file->url(), md5(exactContent())));
    DanmakuRun run = danmakuWithFile(*file);
    ASSERT_EQ(*run.danmakuCalls, 1);
    EXPECT_EQ(*run.progress, (QList<double>{0.7, 1.0}));
}

// isMatched alone does not select an episode: with 1001 and 1002 both offered there is no single
// one to load, so the list goes to the match completion even though fastMatch is on.
TEST_F(ServiceTest, TwoCertainMatchesGoToTheMatchCompletion) {
    service.script(
        FakeService::matchPath(),
        answer(200, R"({"isMatched": true, "matches": [{"episodeId": 1001}, {"episodeId": 1002}]})"));
    const FileRef file = makeFile("exact.mkv", exactContent());
    DanmakuRun run = danmakuWithFile(*file);
    ASSERT_TRUE(run.matchProbe->called);
    EXPECT_EQ(*run.danmakuCalls, 0);
    ASSERT_TRUE(run.matchProbe->result);
    EXPECT_EQ(run.matchProbe->result->collection.size(), 2);
    EXPECT_FALSE(run.matchProbe->error);
    // The run ends with the match, so progress goes from 0.5 straight to 1.0. The 0.7 step belongs
    // to the runs that go on to download comments.
    EXPECT_EQ(*run.progress, (QList<double>{0.5, 1.0}));
    EXPECT_EQ(service.requests().size(), 1);
    expectLogLine("根据文件直接搜索弹幕 请求成功 collection数量: 2", kDanmakuWithFileFunction);
}

// The service's answer is the same as in the exact match case; the preference alone decides. The
// single match is handed over with isMatched still true, and no comment request follows.
TEST_F(ServiceTest, WithoutFastMatchAnExactMatchStillAsksTheUser) {
    Preferences::shared().fastMatch.set(false);
    const FileRef file = makeFile("exact.mkv", exactContent());
    DanmakuRun run = danmakuWithFile(*file);
    ASSERT_TRUE(run.matchProbe->called);
    EXPECT_EQ(*run.danmakuCalls, 0);
    ASSERT_TRUE(run.matchProbe->result);
    EXPECT_TRUE(run.matchProbe->result->isMatched);
    EXPECT_EQ(run.matchProbe->result->collection.size(), 1);
    EXPECT_EQ(service.requests().size(), 1);
}

TEST_F(ServiceTest, AFailedMatchReachesTheMatchCompletionWithItsError) {
    // The payload on its own would qualify for the direct path: isMatched is true and there is one
    // match. The non-zero code has to win over it, otherwise comments would be loaded on the
    // strength of a refused answer.
    service.script(FakeService::matchPath(),
                   answer(500, R"({"code": 500, "message": "匹配服务不可用", "isMatched": true,
                                   "matches": [{"episodeId": 1001}]})"));
    const FileRef file = makeFile("exact.mkv", exactContent());
    DanmakuRun run = danmakuWithFile(*file);
    ASSERT_TRUE(run.matchProbe->called);
    EXPECT_EQ(*run.danmakuCalls, 0);
    ASSERT_TRUE(run.matchProbe->error);
    EXPECT_EQ(run.matchProbe->error->description(), "匹配服务不可用");
    // The payload comes along with the service's refusal.
    ASSERT_TRUE(run.matchProbe->result);
    EXPECT_EQ(run.matchProbe->result->collection.size(), 1);
    EXPECT_EQ(*run.progress, (QList<double>{0.5, 1.0}));
    expectLogLine("根据文件直接搜索弹幕 请求失败 error: 匹配服务不可用", kDanmakuWithFileFunction);
}

// Once an episode has been chosen, a failure belongs to the danmaku completion. It still receives
// id 1001, so the caller knows which episode failed, and progress still reaches 1.0 so that an
// indicator does not hang at 0.7.
TEST_F(ServiceTest, AFailedCommentDownloadAfterAnExactMatchReachesTheDanmakuCompletion) {
    service.script(FakeService::commentPath(1001), answer(502, "<html>bad gateway</html>"));
    const FileRef file = makeFile("exact.mkv", exactContent());
    DanmakuRun run = danmakuWithFile(*file);
    ASSERT_EQ(*run.danmakuCalls, 1);
    EXPECT_FALSE(run.matchProbe->called);
    EXPECT_EQ(*run.episodeId, 1001);
    ASSERT_TRUE(*run.danmakuError);
    // The error comes from the body, which is not JSON, and not from the 502 status: the domain is
    // the parse domain.
    EXPECT_EQ((*run.danmakuError)->domain(), NetworkError::parseDomain);
    EXPECT_EQ(*run.progress, (QList<double>{0.5, 0.7, 1.0}));
}

// ---- Comments ----------------------------------------------------------------------------

TEST_F(ServiceTest, CommentRequestQueries) {
    // An absent from or lanConvert is left out of the request, while a from of 0 is sent as
    // from=0. lanConvert true gives chConvert=2 and false gives chConvert=1. The names are in
    // alphabetical order in both the query and the logged table, which keeps the text the same for
    // the same parameters.
    const struct {
        std::optional<qint64> from;
        bool withRelated;
        std::optional<bool> lanConvert;
        const char* query;
        const char* table;
    } cases[] = {
        {std::nullopt, true, std::nullopt, "withRelated=true", R"(["withRelated": "true"])"},
        {std::nullopt, false, std::nullopt, "withRelated=false", R"(["withRelated": "false"])"},
        {5, true, true, "chConvert=2&from=5&withRelated=true",
         R"(["chConvert": "2", "from": "5", "withRelated": "true"])"},
        {0, true, false, "chConvert=1&from=0&withRelated=true",
         R"(["chConvert": "1", "from": "0", "withRelated": "true"])"},
    };
    for (const auto& c : cases) {
        // Requests and log lines are counted per case, so both lists are emptied first. Each case
        // must reach the service once, which also shows that an answer cached for one set of
        // parameters does not serve another.
        service.clearRequests();
        logs.clear();
        const Probe<CommentCollection> probe = comments(1001, c.from, c.withRelated, c.lanConvert);
        ASSERT_TRUE(probe->called) << c.query;
        EXPECT_TRUE(probe->onGuiThread);
        ASSERT_EQ(service.requests().size(), 1) << c.query;
        EXPECT_EQ(service.requests().first().method, "GET");
        EXPECT_EQ(service.requests().first().path, "/api/v2/comment/1001");
        EXPECT_EQ(service.requests().first().query, c.query);
        EXPECT_TRUE(service.requests().first().body.isEmpty());
        EXPECT_TRUE(service.requests().first().header("Content-Type").isEmpty());
        expectLogLine(QStringLiteral("根据文件下载弹幕 请求 parameters: ") + c.table, kCommentFunction);
        expectLogLine("根据文件下载弹幕 请求成功", kCommentFunction);
    }
}

// The first download completes after the call has returned, through the event loop. The second
// finds the stored answer and completes before the call returns, so callers must be ready for both
// orders.
TEST_F(ServiceTest, ASecondDownloadComesFromTheCacheInsideTheCall) {
    const Probe<CommentCollection> first = comments(1001);
    ASSERT_TRUE(first->called);
    EXPECT_FALSE(first->insideCall);
    ASSERT_TRUE(first->result);
    ASSERT_EQ(first->result->collection.size(), 2);
    ASSERT_TRUE(QFile::exists(commentCachePath(1001)));

    // The call is written out here instead of using comments(), which would run the event loop.
    // Without any waiting, a called probe proves that the completion ran synchronously.
    Probe<CommentCollection> second;
    NetworkManager::shared().danmakuWithEpisodeId(1001, std::nullopt, true, std::nullopt,
                                                  second.completion());
    second.returned();
    ASSERT_TRUE(second->called);
    EXPECT_TRUE(second->insideCall);
    EXPECT_FALSE(second->error);
    ASSERT_TRUE(second->result);
    EXPECT_EQ(second->result->collection.size(), 2);
    // The cached bytes are decoded like a fresh answer: the second comment has p "3,5,255", and
    // its second field, 5, reads as the top mode.
    EXPECT_EQ(second->result->collection.at(1).mode, Comment::Mode::top);
    EXPECT_EQ(service.requests().size(), 1);
    expectLogLine(QStringLiteral("根据文件下载弹幕 匹配到缓存 episodeId: 1001 md5Str: ") + commentCacheKey(),
                  kCommentFunction);
}

// The cache stores the raw body, not a re-encoded form of the decoded list. The unknown "note"
// field and the spaces after the colons would be lost in a round trip through CommentCollection,
// so the byte comparison would catch it.
TEST_F(ServiceTest, TheCacheHoldsTheAnswerBytesAsReceived) {
    const QByteArray raw = R"({"count": 0, "note": "kept as is"})";
    service.script(FakeService::commentPath(7), answer(200, raw));
    const Probe<CommentCollection> probe = comments(7);
    ASSERT_TRUE(probe->result);
    EXPECT_TRUE(probe->result->collection.isEmpty());  // no "comments": an empty, valid list
    QFile cached(commentCachePath(7));
    ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
    EXPECT_EQ(cached.readAll(), raw);
}

// An entry is used only while its file is younger than the danmakuCacheDay preference. With 7 days
// allowed and the modification time set 8 days back, the second call has to go to the service.
TEST_F(ServiceTest, AnExpiredCacheEntryIsFetchedAgain) {
    Preferences::shared().danmakuCacheDay.set(7);
    ASSERT_TRUE(comments(1001)->called);
    QFile cached(commentCachePath(1001));
    // setFileTime needs an open file. ReadWrite leaves the content in place, whereas WriteOnly
    // would truncate it and turn this into a test of a damaged entry.
    ASSERT_TRUE(cached.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        cached.setFileTime(QDateTime::currentDateTime().addDays(-8), QFileDevice::FileModificationTime));
    cached.close();

    const Probe<CommentCollection> again = comments(1001);
    ASSERT_TRUE(again->called);
    EXPECT_FALSE(again->insideCall);
    EXPECT_EQ(service.requests().size(), 2);
    // The fresh answer resets the entry's age.
    EXPECT_GT(QFileInfo(commentCachePath(1001)).lastModified(), QDateTime::currentDateTime().addDays(-1));
}

TEST_F(ServiceTest, ADamagedCacheEntryIsLoggedAndFetchedAgain) {
    // Two kinds of damage are covered: text cut off in the middle, which does not parse, and valid
    // JSON whose top level is an array instead of an object. Both must be treated as a miss, not
    // as an error for the caller.
    for (const QByteArray& damage : {QByteArray("{\"comments\": [trunc"), QByteArray("[1, 2]")}) {
        service.clearRequests();
        logs.clear();
        // The entry is planted under the key that comments(1001) looks up with its default
        // parameters. Under another key the damaged data would not be read and no cache failure
        // would be logged.
        CacheManager::shared().storeData(1001, commentCacheKey(), damage);
        const Probe<CommentCollection> probe = comments(1001);
        ASSERT_TRUE(probe->called);
        EXPECT_FALSE(probe->insideCall);
        ASSERT_TRUE(probe->result);
        EXPECT_EQ(probe->result->collection.size(), 2);
        EXPECT_EQ(service.requests().size(), 1);
        EXPECT_EQ(linesStartingWith("根据文件下载弹幕 匹配缓存失败 error: ").size(), 1);
        // The good answer must replace the damaged entry; otherwise each later call would log the
        // failure and download again.
        QFile cached(commentCachePath(1001));
        ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
        EXPECT_TRUE(cached.readAll().contains("第一条"));
    }
}

TEST_F(ServiceTest, ErrorAnswersAreNeverCached) {
    // All three are sent with HTTP 200, so the status gives no hint. They are an object with a
    // non-zero code, a JSON array, and text that is no JSON. The first even carries a usable
    // comment, which must not make it worth caching.
    const QByteArray answers[] = {
        R"({"code": 9, "message": "弹幕维护中", "comments": [{"cid": 1, "p": "1,1,0", "m": "x"}]})",
        "[1, 2, 3]",
        "not json",
    };
    for (const QByteArray& body : answers) {
        service.clearRequests();
        // The scripted answer stays in force for both downloads below. A second request reaching
        // the service shows that the first error was not stored.
        service.script(FakeService::commentPath(1001), answer(200, body));
        const Probe<CommentCollection> first = comments(1001);
        ASSERT_TRUE(first->error) << body.constData();
        EXPECT_FALSE(QFile::exists(commentCachePath(1001))) << body.constData();
        const Probe<CommentCollection> second = comments(1001);
        EXPECT_FALSE(second->insideCall);
        EXPECT_EQ(service.requests().size(), 2);
    }
    // The refused answer still hands over its comments with the error.
    service.script(FakeService::commentPath(1001), answer(200, answers[0]));
    // An error and a result can arrive in the same response: code 9 sets the error while the one
    // comment is still decoded. Code that treats an error as meaning no result would drop it.
    const Probe<CommentCollection> refused = comments(1001);
    ASSERT_TRUE(refused->result);
    EXPECT_EQ(refused->result->collection.size(), 1);
    EXPECT_EQ(refused->error->description(), "弹幕维护中");
}

// ---- Search ------------------------------------------------------------------------------

TEST_F(ServiceTest, SearchSendsTheKeywordPercentEncoded) {
    // The keyword mixes non-ASCII text, spaces and the characters +, & and =, which have a meaning
    // of their own in a query. Unescaped, "&x=1" would become a second parameter.
    const QString keyword = QStringLiteral("星海 旅人 C++&x=1");
    const Probe<SearchResult> probe = search(keyword);
    ASSERT_TRUE(probe->called);
    EXPECT_FALSE(probe->insideCall);
    EXPECT_TRUE(probe->onGuiThread);
    ASSERT_EQ(service.requests().size(), 1);
    const FakeService::Request request = service.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/api/v2/search/episodes");
    // The text is encoded as UTF-8 bytes, so 星 becomes %E6%98%9F. A space becomes %20 and not +,
    // while a literal + becomes %2B, so the two cannot be confused when the service decodes them.
    EXPECT_EQ(request.query, "anime=%E6%98%9F%E6%B5%B7%20%E6%97%85%E4%BA%BA%20C%2B%2B%26x%3D1");
    EXPECT_EQ(request.queryItems, (QList<QPair<QString, QString>>{{"anime", keyword}}));
    expectLogLine(QStringLiteral("搜索 parameters: [\"anime\": \"%1\"]").arg(keyword), kSearchFunction);
    expectLogLine("搜索 请求成功", kSearchFunction);
}

// The catalogue is a flat list of episodes, and the answer groups them by anime: 1001 and 1002
// share animeId 10 and arrive as one entry with two episodes. The keyword does not occur in the
// title of the other anime, so that one is left out.
TEST_F(ServiceTest, SearchDecodesAnimesWithTheirEpisodes) {
    const Probe<SearchResult> probe = search(QStringLiteral("星海"));
    ASSERT_TRUE(probe->result);
    EXPECT_FALSE(probe->error);
    ASSERT_EQ(probe->result->collection.size(), 1);
    const SearchCollection& anime = probe->result->collection.first();
    EXPECT_EQ(anime.animeId, 10);
    EXPECT_EQ(anime.animeTitle, "星海 旅人");
    EXPECT_EQ(anime.type, EpisodeType::tvSeries);
    ASSERT_EQ(anime.collection.size(), 2);
    EXPECT_EQ(anime.collection.at(1).id, 1002);
    EXPECT_EQ(anime.collection.at(1).episodeTitle, "第2话");
}

// ---- Answers and failures shared by every operation ---------------------------------------

TEST_F(ServiceTest, AnswerHandlingCases) {
    // 300 ms keeps the time-out case short. The client is shared by the process, and TearDown puts
    // the default back.
    NetworkManager::shared().setTransferTimeout(300);
    // A null errorText means that only the domain and a non-empty description are checked, because
    // the wording comes from elsewhere. The status codes vary on purpose: a 404 with a plain
    // object is a success, and a 503 fails through its code field, so the body decides the
    // outcome.
    const struct {
        const char* name;
        FakeService::Answer answer;
        bool hasResult;
        QString errorDomain;  // empty: no error
        const char* errorText;
        const char* logPrefix;
    } cases[] = {
        {"closed connection",
         [] {
             FakeService::Answer a;
             a.closeConnection = true;
             return a;
         }(),
         false, NetworkError::transportDomain, nullptr, "搜索 请求失败: "},
        {"slower than the time-out",
         [] {
             FakeService::Answer a = answer(200, "{}");
             // The delay is far beyond the 300 ms limit, so the client gives up long before the
             // body "{}" would arrive.
             a.delayMs = 5000;
             return a;
         }(),
         false, NetworkError::transportDomain, nullptr, "搜索 请求失败: "},
        {"empty body", answer(200, ""), false, NetworkError::transportDomain, nullptr, "搜索 请求失败: "},
        {"not JSON", answer(502, "<html>bad gateway</html>"), false, NetworkError::parseDomain, nullptr,
         "搜索 解析失败: "},
        {"JSON array", answer(200, "[{\"animes\": []}]"), false, NetworkError::domain,
         "数据格式错误：服务器的应答（HTTP 200）不是一个 JSON 对象", "搜索 请求成功"},
        {"only code 0", answer(200, R"({"code": 0})"), true, QString(), nullptr, "搜索 请求成功"},
        {"non-zero code", answer(503, R"({"code": 42, "message": "服务维护中", "hasMore": true})"), true,
         ResponseError::domain, "服务维护中", "搜索 请求成功"},
        {"object on an error status", answer(404, R"({"hasMore": true})"), true, QString(), nullptr,
         "搜索 请求成功"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logs.clear();
        // Each case replaces the answer scripted for the search path by the one before it.
        service.script(FakeService::searchPath(), c.answer);
        const Probe<SearchResult> probe = search("keyword");
        ASSERT_TRUE(probe->called);
        EXPECT_EQ(probe->calls, 1);
        EXPECT_FALSE(probe->insideCall);
        EXPECT_TRUE(probe->onGuiThread);
        EXPECT_EQ(probe->result.has_value(), c.hasResult);
        if (c.errorDomain.isEmpty()) {
            EXPECT_FALSE(probe->error);
        } else {
            ASSERT_TRUE(probe->error);
            EXPECT_EQ(probe->error->domain(), c.errorDomain);
            EXPECT_FALSE(probe->error->description().isEmpty());
            if (c.errorText) {
                EXPECT_EQ(probe->error->description(), QString::fromUtf8(c.errorText));
            }
        }
        // Transport and parse failures are logged with their description. An answer that parsed as
        // JSON is logged as a success even when it is then refused for its shape or its code, so
        // for those cases the prefix alone is expected.
        if (probe->error && c.errorDomain != ResponseError::domain && c.errorDomain != NetworkError::domain) {
            expectLogLine(QString::fromUtf8(c.logPrefix) + probe->error->description(), kSearchFunction);
        } else {
            expectLogLine(QString::fromUtf8(c.logPrefix), kSearchFunction);
        }
    }
    // The refused answer keeps its payload beside the error.
    service.script(FakeService::searchPath(), cases[6].answer);
    // Index 6 is the "non-zero code" row, whose body sets hasMore. A row inserted before it shifts
    // the index and makes this line check a different answer.
    EXPECT_TRUE(search("keyword")->result->hasMore);
}

TEST_F(ServiceTest, AStalledRequestSaysThatTheServiceSentNothing) {
    // The limit appears in the message in seconds, so 200 ms must read as 0.2 in the description
    // below.
    NetworkManager::shared().setTransferTimeout(200);
    FakeService::Answer slow = answer(200, "{}");
    slow.delayMs = 5000;
    service.script(FakeService::commentPath(1001), slow);
    const Probe<CommentCollection> probe = comments(1001);
    ASSERT_TRUE(probe->called);
    ASSERT_TRUE(probe->error);
    // The code is Qt's own TimeoutError, so callers can tell a stall from other transport failures
    // without reading the text.
    EXPECT_EQ(probe->error->code(), QNetworkReply::TimeoutError);
    EXPECT_EQ(probe->error->description(), "网络请求超时：服务器 0.2 秒没有传来任何数据");
    EXPECT_FALSE(QFile::exists(commentCachePath(1001)));
    expectLogLine("根据文件下载弹幕 请求失败: " + probe->error->description(), kCommentFunction);
}

// A stored address that is no http(s) address reads as the default, the placeholder of a fresh
// install: every request then fails at once saying that no address is set, and nothing is sent.
TEST_F(ServiceTest, AnUnusableHostFailsEveryRequestLaterWithItsOwnLogLine) {
    const FileRef file = makeFile("exact.mkv", exactContent());
    const Error notSet = NetworkError::make(NetworkError::serviceNotSet);
    // None of the three is a usable address: the first is empty, the second is plain text, and the
    // third is a host name without a scheme.
    for (const QString& host : {QString(), QStringLiteral("not a url"), QStringLiteral("example.org")}) {
        SCOPED_TRACE(host.toStdString());
        logs.clear();
        Preferences::shared().host.set(host);

        const MatchRun matched = match(*file);
        ASSERT_TRUE(matched.probe->called);
        // Although the failure is known at once, it is delivered after the call has returned. A
        // caller can finish setting up its state before the completion runs, just as with a real
        // request.
        EXPECT_FALSE(matched.probe->insideCall);
        ASSERT_TRUE(matched.probe->error);
        EXPECT_EQ(matched.probe->error->domain(), notSet.domain());
        EXPECT_EQ(matched.probe->error->code(), notSet.code());
        expectLogLine("根据文件返回匹配的结果 请求失败: " + matched.probe->error->description(),
                      kMatchFunction);

        const Probe<CommentCollection> downloaded = comments(1001);
        ASSERT_TRUE(downloaded->called);
        EXPECT_FALSE(downloaded->insideCall);
        ASSERT_TRUE(downloaded->error);
        EXPECT_EQ(downloaded->error->domain(), notSet.domain());
        expectLogLine("根据文件下载弹幕 请求失败: " + downloaded->error->description(), kCommentFunction);

        const Probe<SearchResult> searched = search("x");
        ASSERT_TRUE(searched->called);
        EXPECT_FALSE(searched->insideCall);
        ASSERT_TRUE(searched->error);
        expectLogLine("搜索 请求失败: " + searched->error->description(), kSearchFunction);
    }
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(ServiceTest, ThePlaceholderHostOfAFreshInstallSaysTheAddressIsNotSet) {
    const FileRef file = makeFile("exact.mkv", exactContent());
    // The default itself, and the same host written otherwise.
    for (const QString& host : {Preferences::kDefaultHost, QStringLiteral("HTTPS://API.TOVALU.EXAMPLE/")}) {
        SCOPED_TRACE(host.toStdString());
        Preferences::shared().host.set(host);
        const MatchRun matched = match(*file);
        ASSERT_TRUE(matched.probe->called);
        EXPECT_FALSE(matched.probe->insideCall);
        ASSERT_TRUE(matched.probe->error);
        EXPECT_TRUE(matched.probe->error->is(NetworkError::domain, NetworkError::serviceNotSet));
        EXPECT_TRUE(matched.probe->error->description().contains("请求域名"));
        const Probe<SearchResult> searched = search("x");
        ASSERT_TRUE(searched->error);
        EXPECT_TRUE(searched->error->is(NetworkError::domain, NetworkError::serviceNotSet));
    }
    // Neither the loopback service nor the bare parent domain counts as the placeholder. The host
    // has to match as a whole; sharing its ending is not enough.
    EXPECT_FALSE(NetworkManager::isPlaceholderHost(service.hostUrl()));
    EXPECT_FALSE(NetworkManager::isPlaceholderHost(QStringLiteral("https://tovalu.example")));
}

TEST_F(ServiceTest, AHostWithATrailingSlashStillGivesOneSlash) {
    // hostUrl() ends without a slash and the API paths begin with one, so plain joining would now
    // give "//api/v2/search/episodes", a different path for the service.
    Preferences::shared().host.set(service.hostUrl() + "/");
    ASSERT_TRUE(search("星海")->result);
    ASSERT_EQ(service.requests().size(), 1);
    EXPECT_EQ(service.requests().first().path, "/api/v2/search/episodes");
}

// ---- Update check ------------------------------------------------------------------------

namespace {

// Unlike Probe, this keeps the whole Response, because the test compares its description() with
// the log line. The outer optional tells whether the callback ran. The shared pointers keep the
// targets alive if it runs after the wait has given up.
struct UpdateProbe {
    std::shared_ptr<std::optional<Response<UpdateInfo>>> response =
        std::make_shared<std::optional<Response<UpdateInfo>>>();
    std::shared_ptr<bool> returned = std::make_shared<bool>(false);
    std::shared_ptr<bool> insideCall = std::make_shared<bool>(false);
};

UpdateProbe checkUpdate() {
    UpdateProbe probe;
    NetworkManager::shared().checkUpdate([response = probe.response, returned = probe.returned,
                                          inside = probe.insideCall](const Response<UpdateInfo>& r) {
        *response = r;
        *inside = !*returned;
    });
    *probe.returned = true;
    // The flag above is set before the event loop runs, so only a callback made during the call
    // itself counts as inside. A time-out is not reported here; it shows as an empty response in
    // the test.
    static_cast<void>(QTest::qWaitFor([&probe] { return probe.response->has_value(); }, kWaitMs));
    return probe;
}

}  // namespace

TEST_F(ServiceTest, UpdateCheckGetsTheWholeResponse) {
    const UpdateProbe probe = checkUpdate();
    ASSERT_TRUE(probe.response->has_value());
    EXPECT_FALSE(*probe.insideCall);
    const Response<UpdateInfo>& response = **probe.response;
    ASSERT_TRUE(response.result);
    EXPECT_FALSE(response.error);
    EXPECT_EQ(response.result->version, "121");
    EXPECT_EQ(response.result->shortVersion, "1.2.1");
    EXPECT_EQ(response.result->desc, "说明");

    ASSERT_EQ(service.requests().size(), 1);
    EXPECT_EQ(service.requests().first().method, "GET");
    EXPECT_EQ(service.requests().first().path, "/api/v1/update/linux");
    EXPECT_TRUE(service.requests().first().query.isEmpty());
    expectLogLine("检查更新", kUpdateFunction);
    // The log line carries the description of the full response after the prefix, so a change to
    // that text changes what is logged as well.
    expectLogLine("更新信息 请求成功 " + response.description(), kUpdateFunction);
}

// Both kinds of failure arrive through the same callback as a success does, with result empty and
// error set. The two cases differ in domain and in log prefix: parsing for the garbled body,
// request for the missing address.
TEST_F(ServiceTest, UpdateCheckFailuresEndInTheResponse) {
    service.script(FakeService::updatePath(), answer(200, "oops"));
    const UpdateProbe garbled = checkUpdate();
    ASSERT_TRUE(garbled.response->has_value());
    EXPECT_FALSE((*garbled.response)->result);
    EXPECT_EQ((*garbled.response)->error->domain(), NetworkError::parseDomain);
    expectLogLine("更新信息 解析失败: " + (*garbled.response)->error->description(), kUpdateFunction);

    // An empty address reads as the placeholder: the check fails at once, nothing sent.
    Preferences::shared().host.set(QString());
    const UpdateProbe unreachable = checkUpdate();
    ASSERT_TRUE(unreachable.response->has_value());
    EXPECT_FALSE(*unreachable.insideCall);
    EXPECT_FALSE((*unreachable.response)->result);
    EXPECT_EQ((*unreachable.response)->error->domain(), NetworkError::domain);
    expectLogLine("更新信息 请求失败: " + (*unreachable.response)->error->description(), kUpdateFunction);
    // The one request is that of the garbled check; the second check added none.
    EXPECT_EQ(service.requests().size(), 1);
}
