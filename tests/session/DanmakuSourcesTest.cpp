// Several danmaku sources for one playing item: the road's own (the matched episode, the file
// beside the video), and what the user adds while it plays (files, addresses, other episodes),
// each switched and shifted on its own, the screen changing without the video restarting.
// Real libVLC on a generated clip, the fake service over loopback, real files.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include "danmaku/DanmakuFactory.h"
#include "files/LocalFile.h"
#include "session/DanmakuSourceList.h"
#include "session/PlaybackSession.h"
#include "session/SessionFixture.h"
#include "support/CatalogueEpisodes.h"
#include "support/FakeService.h"
#include "support/MediaFixtures.h"
#include "support/TestProfile.h"

using namespace tovalu::test;

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray xmlOf(const QList<std::pair<double, QString>>& comments) {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><i>";
    for (const auto& [time, text] : comments) {
        xml += "<d p=\"" + QByteArray::number(time) + ",1,25,16711680\">" + text.toUtf8() + "</d>";
    }
    return xml + "</i>";
}

// "text@time" of every comment the feeder holds, in time order.
QStringList shown(const PlaybackSession& session) {
    std::vector<std::pair<double, QString>> all;
    for (const auto& [second, factories] : session.danmakuDic()) {
        for (const DanmakuFactory& factory : factories) {
            all.emplace_back(factory.comment().time, factory.comment().message);
        }
    }
    std::sort(all.begin(), all.end());
    QStringList texts;
    for (const auto& [time, text] : all) {
        texts << QStringLiteral("%1@%2").arg(text).arg(time);
    }
    return texts;
}

class DanmakuSourcesTest : public SessionFixture {
protected:
    DanmakuSourceList* sources() { return session->danmakuSources(); }
    // Plays the clip with the episode's comments and waits until the union holds them.
    FileRef playEpisode(const QString& name, const QList<double>& times) {
        const FileRef clip = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, name);
        serve({catalogueEpisode(clip, 1001, times)});
        session->openFiles({clip});
        EXPECT_TRUE(waitUntil([&] { return playing() && sources()->count() >= 1 && sources()->table(); }));
        return clip;
    }
};

TEST_F(DanmakuSourcesTest, TheFileBesideTheVideoJoinsTheEpisodeAndEachIsSwitchedAndShiftedAlone) {
    writeFile(folder + "/Ep 01.xml", xmlOf({{3, QStringLiteral("本地一")}, {4, QStringLiteral("本地二")}}));
    QSignalSpy began(session.get(), &PlaybackSession::playbackBegan);
    playEpisode(QStringLiteral("Ep 01.mp4"), {7.5});
    // No longer in its place: both the episode and the file play.
    ASSERT_TRUE(waitUntil([&] { return sources()->count() == 2 && shown(*session).size() == 3; }));
    EXPECT_EQ(shown(*session), (QStringList{"本地一@3", "本地二@4", "来自服务@7.5"}));
    EXPECT_EQ(sources()->sources()[0].kind, DanmakuSource::Kind::episode);
    EXPECT_EQ(sources()->sources()[1].kind, DanmakuSource::Kind::besideVideo);

    sources()->setOffset(1, 2.5);
    ASSERT_TRUE(waitUntil([&] { return shown(*session).contains("本地一@5.5"); }));
    EXPECT_EQ(shown(*session), (QStringList{"本地一@5.5", "本地二@6.5", "来自服务@7.5"}));
    sources()->setEnabled(0, false);
    ASSERT_TRUE(waitUntil([&] { return shown(*session).size() == 2; }));
    EXPECT_EQ(shown(*session), (QStringList{"本地一@5.5", "本地二@6.5"}));
    // The video went on through every change: it never began again.
    EXPECT_EQ(began.size(), 1);
}

TEST_F(DanmakuSourcesTest, SourcesAddedDuringPlaybackAndTheOnesThatFailKeepTheOthers) {
    playEpisode(QStringLiteral("第1话.mp4"), {1.0, 2.0});
    QStringList failures;
    QObject::connect(sources(), &DanmakuSourceList::sourceFailed,
                     [&failures](const Error& error) { failures << error.description(); });

    // A JSON file as the service's answers are written, and an XML file at an address.
    writeFile(folder + "/extra.json", R"({"comments":[{"cid":1,"p":"5,1,16777215,[x]u","m":"JSON 一"}]})");
    FakeService::Answer xml;
    xml.body = xmlOf({{6, QStringLiteral("网址一")}});
    xml.contentType = "application/xml";
    service.script(QStringLiteral("/files/more.xml"), xml);
    FakeService::Answer missing;
    missing.status = 404;
    missing.body = "not here";
    service.script(QStringLiteral("/files/gone.xml"), missing);
    writeFile(folder + "/garbage.xml", "\x01\x02 this is < not danmaku");

    session->addDanmakuFile(LocalFile::make(QUrl::fromLocalFile(folder + "/extra.json")));
    ASSERT_TRUE(waitUntil([&] { return sources()->count() == 2; }));
    sources()->addAddress(QUrl(service.hostUrl() + "/files/more.xml"));
    ASSERT_TRUE(waitUntil([&] { return sources()->count() == 3; }));
    sources()->addAddress(QUrl(service.hostUrl() + "/files/gone.xml"));
    ASSERT_TRUE(waitUntil([&] { return sources()->count() == 4; }));
    // Dropped onto the picture: a danmaku file is a source, not a video to open.
    session->openUrls({QUrl::fromLocalFile(folder + "/garbage.xml")});
    ASSERT_TRUE(waitUntil([&] { return sources()->count() == 5; }));
    session->addDanmakuFile(LocalFile::make(QUrl::fromLocalFile(folder + "/never-written.xml")));
    ASSERT_TRUE(waitUntil([&] { return sources()->count() == 6 && sources()->pending() == 0; }));

    ASSERT_TRUE(waitUntil([&] { return shown(*session).size() == 4; }));
    EXPECT_EQ(shown(*session), (QStringList{"来自服务@1", "来自服务@2", "JSON 一@5", "网址一@6"}));
    // Each failure names its row; its row stays with its reason.
    ASSERT_EQ(failures.size(), 3);
    EXPECT_TRUE(failures[0].startsWith(QStringLiteral("第 4 个来源：")));
    EXPECT_TRUE(failures[0].contains(QStringLiteral("404")));
    EXPECT_TRUE(failures[1].startsWith(QStringLiteral("第 5 个来源：")));
    EXPECT_TRUE(failures[2].startsWith(QStringLiteral("第 6 个来源：")));
    for (int i = 3; i < 6; ++i) {
        EXPECT_TRUE(sources()->sources()[static_cast<size_t>(i)].error.has_value()) << i;
    }
    // The address is cached like an episode's comments: asked once, read again from the cache.
    sources()->addAddress(QUrl(service.hostUrl() + "/files/more.xml"));
    ASSERT_TRUE(waitUntil([&] { return sources()->pending() == 0; }));
    EXPECT_EQ(service.requestsFor(QStringLiteral("/files/more.xml")).size(), 1);
    EXPECT_EQ(sources()->count(), 6);  // the same address again replaces its row
}

TEST_F(DanmakuSourcesTest, SettingsAreRememberedPerFileAndTheNextEpisodeIsOfferedTheOffsets) {
    const FileRef first = playEpisode(QStringLiteral("[G] Show - 01.mp4"), {1.0});
    writeFile(folder + "/extra.xml", xmlOf({{2, QStringLiteral("文件一")}}));
    session->addDanmakuFile(LocalFile::make(QUrl::fromLocalFile(folder + "/extra.xml")));
    ASSERT_TRUE(waitUntil([&] { return sources()->count() == 2; }));
    sources()->setOffset(1, 30);
    sources()->setEnabled(0, false);

    // Opened again: the added file comes back, shifted, and the episode stays off.
    session->openFiles({first});
    ASSERT_TRUE(
        waitUntil([&] { return sources()->count() == 2 && shown(*session) == QStringList{"文件一@32"}; }));
    EXPECT_FALSE(sources()->sources()[0].enabled);

    // The next episode of the release is asked, never shifted on its own.
    const FileRef second =
        copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("[G] Show - 02.mp4"));
    QSignalSpy offered(sources(), &DanmakuSourceList::offered);
    session->openFiles({second});
    ASSERT_TRUE(waitUntil([&] { return !offered.isEmpty(); }));
    EXPECT_TRUE(offered.first().first().toString().startsWith(QStringLiteral("使用上一集的偏移？")));
    session->addDanmakuFile(LocalFile::make(QUrl::fromLocalFile(folder + "/extra.xml")));
    ASSERT_TRUE(waitUntil([&] { return shown(*session).contains("文件一@2"); }));
    sources()->acceptOffered();
    ASSERT_TRUE(waitUntil([&] { return shown(*session).contains("文件一@32"); }));
}

}  // namespace
