/*
 * Runs the episode loader against a local fake service and watches its signals. Loading a file
 * asks the service for a match unless a choice is remembered, and ends in danmakuReady, whose
 * second argument is the episode id the tests check. Files a and b are known to the service as
 * episodes 1001 and 2002; a scripted answer takes the place of that catalogue to bring in delays.
 * The tests on dropped results rely on the order in which those delayed answers arrive.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include "files/LocalFile.h"
#include "network/NetworkManager.h"
#include "session/EpisodeLoader.h"
#include "storage/Preferences.h"
#include "support/FakeService.h"
#include "support/MediaFixtures.h"
#include "support/TestProfile.h"

using namespace tovalu::test;

namespace {

// The loader on its own, against the fake service: no window, no libVLC.
class EpisodeLoaderTest : public testing::Test {
protected:
    // The order counts: the service has to be running before its address is known, and both files
    // must exist before the catalogue is built, because each entry contains its file's hash.
    void SetUp() override {
        ASSERT_TRUE(service.start());
        Preferences::shared().host.set(service.hostUrl());
        // The road's steps to its end; the start before the service answers is tested in
        // tests/session.
        Preferences::shared().danmakuWaitBeforePlay.set(true);
        folder = TestProfile::makeDir(QStringLiteral("videos"));
        // The two files need different bytes, or they would share a hash and the service couldn't
        // tell 1001 from 2002.
        a = video(QStringLiteral("a.mkv"), "first video");
        b = video(QStringLiteral("b.mkv"), "second video");
        service.setCatalogue(QJsonObject{{"episodes", QJsonArray{episode(a, 1001), episode(b, 2002)}}});
    }

    FileRef video(const QString& name, const QByteArray& bytes) {
        QFile file(folder + "/" + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return LocalFile::make(QUrl::fromLocalFile(file.fileName()));
    }

    // Builds a catalogue entry that can be found by hash or by name. Integer division gives each
    // file its own anime: 1001 / 1000 is 1 and 2002 / 1000 is 2. The single comment gives a
    // download something to return.
    static QJsonObject episode(const FileRef& file, qint64 episodeId) {
        return QJsonObject{
            {"episodeId", episodeId},
            {"animeId", episodeId / 1000},
            {"animeTitle", QStringLiteral("测试动画")},
            {"episodeTitle", QStringLiteral("第%1话").arg(episodeId)},
            {"type", "tvseries"},
            {"typeDescription", QStringLiteral("TV动画")},
            {"fileHashes", QJsonArray{FileHasher::hash(*file).value()}},
            {"fileNames", QJsonArray{file->url().fileName()}},
            {"comments", QJsonArray{QJsonObject{{"cid", 1}, {"p", "1.5,1,16777215,[t]u"}, {"m", "x"}}}}};
    }

    // The service's certain answer for one episode, delivered late.
    static FakeService::Answer lateMatch(qint64 episodeId, int delayMs) {
        // The answer is scripted for the path, not for a file, so whichever match request comes
        // next gets this episode.
        const QJsonObject match{{"episodeId", episodeId}, {"animeId", 1},       {"animeTitle", "t"},
                                {"episodeTitle", "e"},    {"type", "tvseries"}, {"typeDescription", "TV"}};
        FakeService::Answer answer;
        answer.body =
            QJsonDocument(QJsonObject{{"isMatched", true}, {"matches", QJsonArray{match}}}).toJson();
        answer.delayMs = delayMs;
        return answer;
    }

    // Counts requests of every kind since the last clearing. It accepts more than count, since
    // others may arrive between two looks.
    bool waitForRequests(int count) {
        return waitUntil([&] { return service.requests().size() >= count; });
    }

    FakeService service;
    QString folder;
    FileRef a;
    FileRef b;
    // Declared last, so it is destroyed before the service it talks to. It is also built before
    // SetUp sets the host, so the address has to be looked up later than construction.
    EpisodeLoader loader{PlayerServices::shared()};
};

TEST_F(EpisodeLoaderTest, AnItemGoesFromMatchToItsDanmaku) {
    QSignalSpy ready(&loader, &EpisodeLoader::danmakuReady);
    loader.load(a);
    // QSignalSpy::wait only notices a signal emitted while it waits, so this also relies on load
    // returning before its result is announced.
    ASSERT_TRUE(ready.wait(10000));
    EXPECT_EQ(ready.first().at(1).toLongLong(), 1001);
    EXPECT_EQ(loader.file(), a);
}

TEST_F(EpisodeLoaderTest, AnAnswerForAnItemTheUserLeftIsDropped) {
    QSignalSpy ready(&loader, &EpisodeLoader::danmakuReady);
    QSignalSpy failed(&loader, &EpisodeLoader::failed);
    // a's answer comes back first but late; b's, asked for after it, comes back later still. The
    // network layer may still fetch a's comments; what matters is that nothing comes of them.
    service.script(FakeService::matchPath(), lateMatch(1001, 300));
    loader.load(a);
    // The first request must have reached the service before the script is replaced, or a's
    // request could be given b's answer and nothing would be left to drop.
    ASSERT_TRUE(waitForRequests(1));
    service.script(FakeService::matchPath(), lateMatch(2002, 1000));
    loader.load(b);
    // a's answer is due after 300 ms and b's after 1000 ms, so a result let through for a would be
    // the first one recorded, with 1001.
    ASSERT_TRUE(ready.wait(10000));
    EXPECT_EQ(ready.first().at(1).toLongLong(), 2002);
    EXPECT_EQ(ready.size(), 1);
    // Leaving an item is no failure, so the dropped request must not be reported as one either.
    EXPECT_TRUE(failed.isEmpty());
}

TEST_F(EpisodeLoaderTest, AChosenEpisodeIsDroppedOnceAnotherItemStarts) {
    QSignalSpy ready(&loader, &EpisodeLoader::danmakuReady);
    service.script(FakeService::commentPath(3003), [] {
        FakeService::Answer answer;
        answer.body = R"({"count":0,"comments":[]})";
        answer.delayMs = 300;
        return answer;
    }());
    loader.load(a);
    ASSERT_TRUE(ready.wait(10000));
    loader.selectEpisode(3003);
    // Follows the choice at once, while the answer for 3003 is still held back by its 300 ms
    // delay.
    loader.load(b);
    ASSERT_TRUE(ready.wait(10000));
    EXPECT_EQ(ready.last().at(1).toLongLong(), 2002);
    // Proves that the comments for 3003 were really asked for; without it the test would also pass
    // if the choice had never been sent.
    ASSERT_TRUE(waitUntil([&] { return !service.requestsFor(FakeService::commentPath(3003)).isEmpty(); }));
    // An item whose answer comes after the chosen episode's: by then that one has arrived.
    service.script(FakeService::matchPath(), lateMatch(2002, 600));
    // A fresh spy, so only signals from here on count. The match now takes 600 ms against 300 ms
    // for 3003, so a stray result would come inside the wait below.
    QSignalSpy later(&loader, &EpisodeLoader::danmakuReady);
    loader.load(b);
    ASSERT_TRUE(later.wait(10000));
    EXPECT_EQ(later.size(), 1);
    EXPECT_EQ(later.first().at(1).toLongLong(), 2002);
    // One for a and two for b; the chosen episode adds none.
    EXPECT_EQ(ready.size(), 3);
}

TEST_F(EpisodeLoaderTest, AChoiceIsRememberedForTheFileAndUsedBeforeTheServiceIsAsked) {
    QSignalSpy ready(&loader, &EpisodeLoader::danmakuReady);
    QSignalSpy replaced(&loader, &EpisodeLoader::danmakuReplaced);
    loader.load(a);
    ASSERT_TRUE(ready.wait(10000));
    loader.selectEpisode(2002);
    // A choice made while an item is loaded is announced by danmakuReplaced, not danmakuReady.
    // Waiting for it makes sure the choice has taken effect before another loader looks for it.
    ASSERT_TRUE(replaced.wait(10000));

    // The next time the file opens (another run of the player), the choice holds.
    service.clearRequests();
    // A new loader and, below, a new file object for the same url: the choice can't come from
    // anything the first loader or a itself holds.
    EpisodeLoader next{PlayerServices::shared()};
    QSignalSpy nextReady(&next, &EpisodeLoader::danmakuReady);
    next.load(LocalFile::make(a->url()));
    ASSERT_TRUE(nextReady.wait(10000));
    EXPECT_EQ(nextReady.first().at(1).toLongLong(), 2002);
    EXPECT_TRUE(service.requestsFor(FakeService::matchPath()).isEmpty());

    // Choosing no danmaku replaces it.
    next.chooseNoDanmaku();
    EpisodeLoader third{PlayerServices::shared()};
    QSignalSpy thirdReady(&third, &EpisodeLoader::danmakuReady);
    third.load(LocalFile::make(a->url()));
    ASSERT_TRUE(thirdReady.wait(10000));
    // Episode id 0 stands for no danmaku; the loader still reports that it is ready, so a listener
    // isn't left waiting.
    EXPECT_EQ(thirdReady.first().at(1).toLongLong(), 0);
    // The requests weren't cleared in between, so this covers the second and the third loader
    // together.
    EXPECT_TRUE(service.requestsFor(FakeService::matchPath()).isEmpty());
}

}  // namespace
