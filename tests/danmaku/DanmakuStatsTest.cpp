#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "danmaku/render/DanmakuEngine.h"
#include "danmaku/render/DanmakuStats.h"
#include "danmaku/render/DanmakuStatsLog.h"
#include "danmaku/render/ScrollDanmaku.h"

namespace {

constexpr qint64 kMs = 1'000'000;

std::shared_ptr<ScrollDanmaku> longLine(double time) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    auto item = std::make_shared<ScrollDanmaku>(QStringLiteral("the same long line of danmaku text"),
                                                Qt::white, font, 1, 1);
    item->setTime(time);
    return item;
}

}  // namespace

TEST(DanmakuStats, IntervalsOnlyJoinFramesThatFollowMotion) {
    struct Frame {
        qint64 atMs;
        int onScreen;
        bool moving;
    };
    DanmakuStats stats;
    const Frame frames[] = {
        {0, 5, true},     // first frame: nothing before it
        {16, 5, true},    // 16 ms
        {33, 5, true},    // 17 ms
        {40, 5, false},   // the pause's last frame: no interval
        {5000, 5, true},  // first after the pause: would measure the pause
        {5016, 0, true},  // 16 ms: the last item just left
        {6000, 3, true},  // after a wait with nothing to move
        {6050, 3, true},  // 50 ms: a late frame counts
    };
    for (const Frame& frame : frames) {
        stats.countFrame(frame.onScreen, frame.moving, frame.atMs * kMs);
    }
    const DanmakuStats::Period period = stats.take();
    EXPECT_EQ(period.frames, 8);
    EXPECT_EQ(period.intervalsMs, (std::vector<double>{16, 17, 16, 50}));
    EXPECT_EQ(period.onScreen, 3);
    EXPECT_EQ(period.mostOnScreen, 5);

    // A new period: the counts start afresh, the items on screen stay, and so does the run of
    // moving frames.
    stats.countFrame(3, true, 6066 * kMs);
    const DanmakuStats::Period next = stats.take();
    EXPECT_EQ(next.frames, 1);
    EXPECT_EQ(next.intervalsMs, (std::vector<double>{16}));
    EXPECT_EQ(stats.take().onScreen, 3);
}

TEST(DanmakuStats, EngineCountsWhatItShowsAndDrops) {
    qint64 nanos = 0;
    DanmakuEngine engine([&nanos] { return nanos; });
    engine.setViewSize(QSizeF(800, 70));  // room for two lines of 20-pixel text, not three
    for (int i = 0; i < 5; ++i) {
        engine.sendDanmaku(longLine(0));
    }
    engine.frame(0.5);
    DanmakuStats::Period period = engine.stats().take();
    EXPECT_EQ(period.shown, 2u);
    EXPECT_EQ(period.dropped, 3u);

    // Shrunk to one line: the item that loses its lane is dropped too.
    engine.setViewSize(QSizeF(800, 35));
    engine.frame(0.6);
    period = engine.stats().take();
    EXPECT_EQ(period.shown, 0u);
    EXPECT_EQ(period.dropped, 1u);
}

TEST(DanmakuStatsLog, AppendsOneJsonLinePerCallAndReportsAFileItCannotWrite) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qint64 nanos = 0;
    DanmakuEngine engine([&nanos] { return nanos; });
    engine.setViewSize(QSizeF(800, 300));

    const QString path = dir.filePath(QStringLiteral("stats.jsonl"));
    {
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("{\"earlier\":true}\n");
    }
    DanmakuStatsLog log(&engine, path);
    ASSERT_TRUE(log.isOpen());
    quint64 videoShown = 100;  // pictures shown before the log started are not counted
    log.setVideoFrameCounter([&videoShown] { return videoShown; });
    engine.sendDanmaku(longLine(0));
    engine.frame(0.1);
    videoShown += 24;
    log.writeLine();
    log.writeLine();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 4);  // the earlier line, two of the log's, and the end
    EXPECT_TRUE(lines[3].isEmpty());
    QJsonParseError error;
    const QJsonObject first = QJsonDocument::fromJson(lines[1], &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << lines[1].toStdString();
    EXPECT_EQ(first.value(QStringLiteral("shown")).toInt(), 1);
    EXPECT_EQ(first.value(QStringLiteral("dropped")).toInt(), 0);
    EXPECT_FALSE(first.value(QStringLiteral("started")).toBool());
    EXPECT_TRUE(first.value(QStringLiteral("intervalsMs")).isArray());
    EXPECT_GT(first.value(QStringLiteral("wallMs")).toDouble(), 1.6e12);
    const QJsonObject second = QJsonDocument::fromJson(lines[2]).object();
    EXPECT_EQ(first.value(QStringLiteral("videoFrames")).toInt(), 24);
    EXPECT_EQ(second.value(QStringLiteral("shown")).toInt(), 0);  // counted once only
    EXPECT_EQ(second.value(QStringLiteral("videoFrames")).toInt(), 0);

    const QString unwritable = dir.filePath(QStringLiteral("no such folder/stats.jsonl"));
    DanmakuStatsLog broken(&engine, unwritable);
    EXPECT_FALSE(broken.isOpen());
    broken.writeLine();  // does nothing
    EXPECT_FALSE(QFile::exists(unwritable));

    qunsetenv(DanmakuStatsLog::kEnvironmentVariable);
    EXPECT_EQ(DanmakuStatsLog::startFromEnvironment(&engine, nullptr), nullptr);
    qputenv(DanmakuStatsLog::kEnvironmentVariable, unwritable.toUtf8());
    EXPECT_EQ(DanmakuStatsLog::startFromEnvironment(&engine, nullptr), nullptr);
}
