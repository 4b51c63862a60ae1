// How the library sorts files into series and episodes, from file names and stored matches.
#include <gtest/gtest.h>

#include "library/LibraryModel.h"
#include "library/SeriesGrouping.h"

namespace {

using Item = LibraryItemStore::Item;

Item file(const QString& path, std::optional<MatchChoice> match = std::nullopt) {
    Item item;
    item.url = QUrl::fromLocalFile(path);
    item.urlKey = path;
    item.match = std::move(match);
    return item;
}

MatchChoice episode(qint64 id, const QString& anime, const QString& title) {
    return MatchChoice::episode(id, anime, title);
}

// "title: name name …" per series, in order, for compact expectations.
QStringList outline(const LibraryContent& content) {
    QStringList lines;
    for (const LibrarySeries& series : content.series) {
        QStringList names;
        for (const LibraryEpisode& e : series.episodes) {
            names.append(e.item.url.fileName() + (e.duplicate ? "*" : ""));
        }
        lines.append(series.title + ": " + names.join(' '));
    }
    return lines;
}

}  // namespace

TEST(SeriesGrouping, GroupsSeasonsCoursSpecialsAndDuplicates) {
    const struct {
        const char* why;
        QList<Item> items;
        QStringList expected;
    } cases[] = {
        // Episodes go by number, not by name: 10 after 9, and a v2 of 2 is a duplicate.
        {"numbers and duplicates",
         {file("/a/[G] Show - 10 [1080p].mkv"), file("/a/[G] Show - 09 [1080p].mkv"),
          file("/a/[G] Show - 02 [1080p].mkv"), file("/a/[H] Show - 02v2 [720p].mkv")},
         {"Show: [G] Show - 02 [1080p].mkv [G] Show - 09 [1080p].mkv [G] Show - 10 [1080p].mkv "
          "[H] Show - 02v2 [720p].mkv*"}},
        // A second season in the same folder is a series of its own, whatever way it is marked.
        {"seasons",
         {file("/a/Show.S01E01.mkv"), file("/a/Show.S02E01.mkv"), file("/a/[G] Show 2nd Season - 03.mkv"),
          file("/a/[G] 星海 第二季 - 01.mkv"), file("/a/[G] 星海 - 01.mkv")},
         {"Show: Show.S01E01.mkv", "Show 第 2 季: Show.S02E01.mkv [G] Show 2nd Season - 03.mkv",
          "星海: [G] 星海 - 01.mkv", "星海 第 2 季: [G] 星海 第二季 - 01.mkv"}},
        // A split cour released under its own mark stays apart from the first.
        {"split cour",
         {file("/a/[G] Show - 01.mkv"), file("/a/[G] Show Part 2 - 13.mkv")},
         {"Show: [G] Show - 01.mkv", "Show 第 2 部分: [G] Show Part 2 - 13.mkv"}},
        // Specials join their series after the regular episodes.
        {"specials",
         {file("/a/[G] Show - SP01.mkv"), file("/a/[G] Show - 02.mkv"), file("/a/[G] Show - 01.mkv")},
         {"Show: [G] Show - 01.mkv [G] Show - 02.mkv [G] Show - SP01.mkv"}},
        // The same title in two folders is two series (two copies the user keeps apart).
        {"folders",
         {file("/a/Show - 01.mkv"), file("/b/Show - 01.mkv")},
         {"Show: Show - 01.mkv", "Show: Show - 01.mkv"}},
        // A match names the series and the order, whatever the file names say; matched series
        // come before the unmatched ones, and two files of one episode are one and a duplicate.
        {"matches",
         {file("/a/zz.mkv", episode(12, "星海旅人", "第2话 灯塔")),
          file("/a/aa.mkv", episode(11, "星海旅人", "第1话 出航")),
          file("/b/other 01.mkv", episode(11, "星海旅人", "第1话 出航")), file("/a/Alpha - 01.mkv"),
          file("/a/movie.mkv", episode(30, "星海旅人 剧场版", "剧场版"))},
         {"星海旅人: aa.mkv zz.mkv other 01.mkv*", "星海旅人 剧场版: movie.mkv", "Alpha: Alpha - 01.mkv"}},
        // A file the user chose to play without danmaku groups as an unmatched one.
        {"no danmaku", {file("/a/Show - 01.mkv", MatchChoice::noDanmaku())}, {"Show: Show - 01.mkv"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(outline(SeriesGrouping::group(c.items)).join(" | ").toStdString(),
                  c.expected.join(" | ").toStdString());
    }
}

TEST(SeriesGrouping, ContinueWatchingHoldsUnfinishedFilesLatestFirstAndHiddenOnesLeave) {
    Item done = file("/a/Show - 01.mkv");
    done.progress = 0.95;
    done.watched = true;
    Item older = file("/a/Show - 02.mkv");
    older.progress = 0.3;
    older.playedAt = QDateTime::fromSecsSinceEpoch(100);
    Item latest = file("/b/Other - 05.mkv");
    latest.progress = 0.5;
    latest.playedAt = QDateTime::fromSecsSinceEpoch(200);
    Item hidden = file("/b/Other - 06.mkv");
    hidden.progress = 0.5;
    hidden.playedAt = QDateTime::fromSecsSinceEpoch(300);
    hidden.hidden = true;
    const LibraryContent content =
        SeriesGrouping::group({done, older, latest, hidden, file("/a/Show - 03.mkv")});
    ASSERT_EQ(content.continueWatching.size(), 2);
    EXPECT_EQ(content.continueWatching[0].item.url, latest.url);
    EXPECT_EQ(content.continueWatching[0].seriesTitle, "Other");
    EXPECT_EQ(content.continueWatching[1].item.url, older.url);
    EXPECT_EQ(content.episodeCount, 4);
    EXPECT_EQ(content.series[1].episodes[0].progress(), LibraryEpisode::Progress::watched);
    EXPECT_EQ(content.series[1].episodes[1].progress(), LibraryEpisode::Progress::partly);
    EXPECT_EQ(content.series[1].episodes[2].progress(), LibraryEpisode::Progress::none);

    // The model: the continue row first, then the series; an episode's play list is the rest
    // of its own series, from either place, without duplicates.
    LibraryModel model;
    model.setContent(content);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.continueIndex(), model.index(0, 0));
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 2);
    const QModelIndex show = model.seriesIndex(content.series[1].key);
    ASSERT_TRUE(show.isValid());
    EXPECT_EQ(model.data(show).toString(), "Show");
    EXPECT_EQ(model.parent(model.index(1, 0, show)), show);
    const QList<QUrl> fromSeries = model.playListFrom(model.index(1, 0, show));
    EXPECT_EQ(fromSeries, (QList<QUrl>{older.url, QUrl::fromLocalFile("/a/Show - 03.mkv")}));
    EXPECT_EQ(model.playListFrom(model.index(1, 0, model.continueIndex())), fromSeries);
}

TEST(SeriesGrouping, ASeriesShowsTheKindOfItsAnime) {
    QList<Item> items = {
        // The first file was matched by an older release, without a type: the next one tells it.
        file("/a/Show - 01.mkv", MatchChoice::episode(1, "Show", "第1话")),
        file("/a/Show - 02.mkv", MatchChoice::episode(2, "Show", "第2话", "tvseries")),
        file("/b/Film.mkv", MatchChoice::episode(9, "Film", "剧场版", "movie")),
        file("/c/Odd.mkv", MatchChoice::episode(5, "Odd", "1", "unknown")),
        file("/d/Loose - 01.mkv"),
    };
    LibraryModel model;
    model.setContent(SeriesGrouping::group(items));
    QStringList details;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex series = model.index(row, 0);
        details.append(series.data().toString() + " | " + series.data(LibraryModel::DetailRole).toString());
    }
    EXPECT_EQ(details, (QStringList{"Film | 剧场版 · 1 集", "Odd | 1 集", "Show | TV动画 · 2 集",
                                    "Loose | 未匹配 · 1 集"}));
}
