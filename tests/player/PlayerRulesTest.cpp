#include <gtest/gtest.h>

#include <QHash>
#include <cmath>
#include <limits>

#include "session/DanmakuScheduler.h"
#include "session/PlayerRules.h"

TEST(PlayerRulesTest, SubtitleChoiceFollowsTheKeywordOrder) {
    struct Case {
        QStringList names;
        std::optional<QStringList> order;
        std::optional<qsizetype> chosen;
    };
    const QList<Case> cases = {
        // The earliest keyword any name contains wins, whatever the list order.
        {{"a.K2.ass", "b.K1.ass"}, QStringList{"K1", "K2"}, 1},
        // No keyword matches: the first file.
        {{"a.K2.ass", "b.K1.ass"}, QStringList{"K3"}, 0},
        // No order at all, or an empty one: the first file.
        {{"a.K2.ass", "b.K1.ass"}, std::nullopt, 0},
        {{"a.K2.ass", "b.K1.ass"}, QStringList{}, 0},
        // Among names with the same keyword, the first in list order.
        {{"x.ass", "Show.sc.ass", "Show.sc.srt"}, QStringList{"sc"}, 1},
        // Case-sensitive.
        {{"a.SC.ass", "b.tc.ass"}, QStringList{"sc", "tc"}, 1},
        // Nothing to choose from.
        {{}, QStringList{"K1"}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlayerRules::chooseSubtitle(c.names, c.order), c.chosen) << c.names.join(',').toStdString();
    }
}

TEST(PlayerRulesTest, WatchHistoryWriteByEpisodeAndPosition) {
    using Action = PlayerRules::HistoryAction;
    struct Case {
        qint64 episode;
        double position;
        Action action;
    };
    // clang-format off
    const QList<Case> cases = {
        {0, 0.4, Action::none},          // no episode never touches the history
        {0, 0.995, Action::none},
        {1001, 0.4, Action::save},
        {1001, 0.0, Action::save},
        {1001, 0.98999, Action::save},
        {1001, 0.99, Action::remove},    // finished
        {1001, 0.995, Action::remove},
        {-7, 0.5, Action::save},
        {1001, -1.0, Action::none},      // libVLC without media: keep what is stored
    };
    // clang-format on
    for (const Case& c : cases) {
        const auto write = PlayerRules::watchHistoryWrite(c.episode, c.position);
        EXPECT_EQ(write.action, c.action) << c.episode << " " << c.position;
        if (c.action != Action::none) {
            EXPECT_EQ(write.key, QString::number(c.episode));
            EXPECT_EQ(write.position, c.position);
        }
    }
    EXPECT_EQ(PlayerRules::historyKey(123456789012), QStringLiteral("123456789012"));

    const QHash<QString, double> history{{"1001", 0.4}, {"1002", 0.0}};
    EXPECT_EQ(PlayerRules::resumePosition(history, 1001), 0.4);
    EXPECT_EQ(PlayerRules::resumePosition(history, 1002), std::nullopt);
    EXPECT_EQ(PlayerRules::resumePosition(history, 1003), std::nullopt);
    EXPECT_EQ(PlayerRules::resumePosition(QHash<QString, double>{{"0", 0.5}}, 0), std::nullopt);
}

TEST(PlayerRulesTest, ArrowJumpsAreClampedBySeek) {
    const double length = 24 * 60;
    // At 00:03 a jump back lands at the start; at 23:58 a jump forward past the end.
    EXPECT_EQ(PlayerRules::clampProgress(PlayerRules::jumpProgress(length, 3, -5)), 0.0);
    EXPECT_EQ(PlayerRules::clampProgress(PlayerRules::jumpProgress(length, 1438, 5)), 1.0);
    EXPECT_DOUBLE_EQ(PlayerRules::jumpProgress(length, 600, 5), 605 / length);
    // Unknown length: to the start.
    EXPECT_EQ(PlayerRules::jumpProgress(0, 30, 5), 0.0);
    EXPECT_EQ(PlayerRules::clampProgress(std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ(PlayerRules::clampProgress(1.7), 1.0);

    EXPECT_EQ(PlayerRules::volumeAfter(50, 20.0), 70);
    EXPECT_EQ(PlayerRules::volumeAfter(10, -20.0), -10);  // handed to libVLC unchanged
}

TEST(PlayerRulesTest, NextItemIsTheEntryAfterTheCurrentOne) {
    const QList<QUrl> list{QUrl("file:///m/a.mkv"), QUrl("file:///m/b.mkv"), QUrl("file:///m/c.mkv")};
    EXPECT_EQ(PlayerRules::nextIndex(list, QUrl("file:///m/a.mkv")), 1);
    EXPECT_EQ(PlayerRules::nextIndex(list, QUrl("file:///m/b.mkv")), 2);
    EXPECT_EQ(PlayerRules::nextIndex(list, QUrl("file:///m/c.mkv")), std::nullopt);  // last
    EXPECT_EQ(PlayerRules::nextIndex(list, QUrl("file:///m/x.mkv")), std::nullopt);  // not listed
    EXPECT_EQ(PlayerRules::nextIndex(list, std::nullopt), std::nullopt);             // nothing current
    EXPECT_EQ(PlayerRules::nextIndex({}, QUrl("file:///m/a.mkv")), std::nullopt);
}

TEST(PlayerRulesTest, ProgressTextChangesOnlyAtExactlySevenTenths) {
    EXPECT_EQ(PlayerRules::progressText(0.7), QStringLiteral("加载弹幕中..."));
    for (double p : {0.0, 0.5, 0.69999, 0.70001, 1.0, static_cast<double>(0.7f)}) {
        EXPECT_EQ(PlayerRules::progressText(p), std::nullopt) << p;
    }
}

TEST(PlayerRulesTest, TitleNamesTheMatchedEpisodeOrTheFile) {
    struct Case {
        std::optional<Match> match;
        QString fileName;
        QString mediaTitle;
    };
    const auto match = [](const QString& anime, const QString& episode) {
        Match m;
        m.episodeId = 1001;
        m.animeTitle = anime;
        m.episodeTitle = episode;
        return std::optional<Match>(m);
    };
    // clang-format off
    const QList<Case> cases = {
        // A match names the episode; the file name is not shown.
        {match("星屑旅人", "第5话 旧站台"), "[Group] Tabibito - 05.mkv", "星屑旅人 第5话 旧站台"},
        // Nothing matched: the file name.
        {std::nullopt, "[Group] Tabibito - 05.mkv", "[Group] Tabibito - 05.mkv"},
        // One title blank: the other alone, without a stray space.
        {match("Movie", ""), "movie.mkv", "Movie"},
        {match("", "第1话"), "a.mkv", "第1话"},
        // Titles from the service with surrounding or doubled white space.
        {match(" Show\n", "  第1话  Title "), "a.mkv", "Show 第1话 Title"},
        // A match without titles is no name: the file name.
        {match("  ", ""), "a.mkv", "a.mkv"},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(PlayerRules::mediaTitle(c.match, c.fileName), c.mediaTitle) << c.fileName.toStdString();
    }
    EXPECT_EQ(PlayerRules::windowTitle("星屑旅人 第5话", "Tovalu"),
              QStringLiteral("星屑旅人 第5话 — Tovalu"));
    // Nothing open: the program's name alone.
    EXPECT_EQ(PlayerRules::windowTitle("", "Tovalu"), QStringLiteral("Tovalu"));
}

TEST(DanmakuSchedulerTest, EachSecondIsProcessedOnceInARow) {
    DanmakuScheduler scheduler;
    EXPECT_EQ(scheduler.takeSecond(12.10), 12u);
    EXPECT_EQ(scheduler.takeSecond(12.40), std::nullopt);
    EXPECT_EQ(scheduler.takeSecond(12.90), std::nullopt);
    EXPECT_EQ(scheduler.takeSecond(13.05), 13u);
    EXPECT_EQ(scheduler.danmakuTime(), 13u);
    // A seek back processes an earlier second again; within the same second, nothing new.
    EXPECT_EQ(scheduler.takeSecond(12.5), 12u);
    EXPECT_EQ(scheduler.takeSecond(12.7), std::nullopt);
    // Negative or broken clocks hand nothing over and leave the last second alone.
    EXPECT_EQ(scheduler.takeSecond(-0.5), std::nullopt);
    EXPECT_EQ(scheduler.takeSecond(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
    EXPECT_EQ(scheduler.takeSecond(std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ(scheduler.danmakuTime(), 12u);
    scheduler.reset();
    EXPECT_EQ(scheduler.danmakuTime(), std::nullopt);
    EXPECT_EQ(scheduler.takeSecond(12.2), 12u);
}

TEST(DanmakuSchedulerTest, DensityThinsByAUniformDraw) {
    DanmakuScheduler scheduler;
    quint32 k = 0;
    scheduler.setRandomSource([&k] { return k; });
    // The draw is k · 2⁻²⁴ · 10.
    k = 0;
    EXPECT_EQ(scheduler.draw(), 0.0f);
    k = 1u << 23;
    EXPECT_EQ(scheduler.draw(), 5.0f);
    k = (1u << 24) - 1;
    EXPECT_LT(scheduler.draw(), 10.0f);
    // Density 10 keeps every draw; density 0 keeps only a draw of exactly 0.
    EXPECT_TRUE(scheduler.keep(10));
    EXPECT_FALSE(scheduler.keep(0));
    k = 0;
    EXPECT_TRUE(scheduler.keep(0));
    k = 1u << 23;
    EXPECT_TRUE(scheduler.keep(5));  // r == d is kept
    EXPECT_FALSE(scheduler.keep(4.9f));

    // The system source keeps about half at density 5.
    DanmakuScheduler system;
    int kept = 0;
    for (int i = 0; i < 4000; ++i) {
        float r = system.draw();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 10.0f);
        kept += system.keep(5) ? 1 : 0;
    }
    EXPECT_GT(kept, 1600);
    EXPECT_LT(kept, 2400);
}

TEST(DanmakuSchedulerTest, ItemsKeepTheirPlaceWithinTheSecond) {
    EXPECT_NEAR(DanmakuScheduler::placedTime(12.75, 12, 12.10), 12.85, 1e-9);
    EXPECT_NEAR(DanmakuScheduler::placedTime(12.0, 12, 12.9), 12.9, 1e-9);
}
