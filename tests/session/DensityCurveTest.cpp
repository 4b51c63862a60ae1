// The density curve of the playing item follows its danmaku, filters, offset and switch, made
// on a worker: real libVLC on a generated clip and the fake service over loopback.
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>

#include "files/LocalFile.h"
#include "session/DanmakuDensityCurve.h"
#include "session/DanmakuSourceList.h"
#include "session/PlaybackSession.h"
#include "session/SessionFixture.h"
#include "storage/Preferences.h"
#include "support/CatalogueEpisodes.h"
#include "support/MediaFixtures.h"

using namespace tovalu::test;

namespace {

using DensityCurveTest = SessionFixture;

TEST_F(DensityCurveTest, FollowsTheSourcesTheFiltersTheOffsetAndTheSwitch) {
    const FileRef clip = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("第1话.mp4"));
    // Busy in the first five seconds, one comment in the last five.
    serve({catalogueEpisode(clip, 1001, {0.5, 1, 1.5, 2, 3, 4, 7})});
    DanmakuDensityCurve* curve = session->densityCurve();
    session->playFile(clip);
    ASSERT_TRUE(waitUntil([&] { return curve->values().size() == 2 && !curve->isPending(); }));
    EXPECT_DOUBLE_EQ(curve->values()[0], 1.0);
    EXPECT_GT(curve->values()[1], 0.0);
    EXPECT_LT(curve->values()[1], 1.0);

    // Every comment blocked: a flat curve, made again without being asked.
    QSignalSpy changed(curve, &DanmakuDensityCurve::changed);
    Preferences::shared().setDanmakuBlockList({QStringLiteral("来自服务")});
    ASSERT_TRUE(waitUntil([&] { return !changed.isEmpty() && !curve->isPending(); }));
    EXPECT_EQ(curve->values(), (std::vector<double>{0, 0}));
    Preferences::shared().setDanmakuBlockList({});
    ASSERT_TRUE(waitUntil([&] { return !curve->values().empty() && curve->values()[0] == 1.0; }));

    // A source added with a busy second half, then switched off: the curve follows each.
    {
        QFile extra(folder + QStringLiteral("/extra.xml"));
        ASSERT_TRUE(extra.open(QIODevice::WriteOnly));
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><i>";
        for (int i = 0; i < 20; ++i)
            xml += "<d p=\"" + QByteArray::number(6 + i * 0.1) + ",1,25,255\">added</d>";
        extra.write(xml + "</i>");
    }
    session->addDanmakuFile(LocalFile::make(QUrl::fromLocalFile(folder + QStringLiteral("/extra.xml"))));
    ASSERT_TRUE(waitUntil([&] {
        return !curve->isPending() && curve->values().size() == 2 && curve->values()[1] == 1.0 &&
               curve->values()[0] < 1.0;
    }));
    session->danmakuSources()->setEnabled(1, false);
    ASSERT_TRUE(waitUntil(
        [&] { return !curve->isPending() && curve->values().size() == 2 && curve->values()[0] == 1.0; }));

    // Five seconds later, the busy part shows in the second half.
    Preferences::shared().danmakuOffsetTime.set(5);
    ASSERT_TRUE(waitUntil([&] {
        return !curve->isPending() && curve->values().size() == 2 && curve->values()[1] == 1.0 &&
               curve->values()[0] < 1.0;
    }));

    // Off: nothing is made and the slider shows no curve; on again, it comes back.
    Preferences::shared().danmakuDensityCurve.set(false);
    EXPECT_TRUE(curve->values().empty());
    EXPECT_FALSE(curve->isPending());
    Preferences::shared().danmakuDensityCurve.set(true);
    EXPECT_TRUE(waitUntil([&] { return curve->values().size() == 2; }));
}

}  // namespace
