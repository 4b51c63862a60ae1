/*
 * Checks the path from service answers to list rows without a network: MatchRows turns a match or
 * search answer into a two-level tree of items, MatchItemModel exposes that tree to a view, and
 * MatchsCell draws one item. Match answers arrive as a flat list, so they are grouped by anime id
 * and sorted by title; search answers are already grouped and keep their order. Anime rows carry a
 * type and episode rows an id, and the tests check that neither carries the other's value.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "match/MatchItemModel.h"
#include "match/MatchRows.h"
#include "match/MatchsCell.h"
#include "network/Match.h"
#include "network/Search.h"

namespace {

// Takes the anime id first, whereas Match itself lists the episode id first; naming the fields
// keeps the two from being swapped. Fields not set here keep their defaults.
Match makeMatch(qint64 animeId, const QString& animeTitle, qint64 episodeId, const QString& episodeTitle,
                const QString& typeDescription = QStringLiteral("TV动画")) {
    Match match;
    match.animeId = animeId;
    match.animeTitle = animeTitle;
    match.episodeId = episodeId;
    match.episodeTitle = episodeTitle;
    match.typeDescription = typeDescription;
    return match;
}

QStringList titles(const MatchItemList& rows) {
    QStringList list;
    for (const auto& row : rows) {
        list << row->title();
    }
    return list;
}

TEST(MatchRows, GroupsEpisodesUnderTheirAnimeInAnswerOrder) {
    MatchCollection collection;
    collection.isMatched = true;  // plays no part
    collection.collection = {
        makeMatch(1, "Alpha", 101, "第3话", "TV动画"),
        makeMatch(2, "Beta", 201, "剧场版", "剧场版"),
        makeMatch(1, "Alpha", 102, "第1话", "OVA"),
        makeMatch(1, "Alpha", 103, "第2话", "Web"),
    };
    // The ids arrive as 101, 201, 102, 103. Anime 1 collects 101, 102 and 103 around the Beta
    // entry, and "Beta" then sorts above "Alpha".
    const MatchItemList rows = MatchRows::fromMatchCollection(collection);

    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(titles(rows), QStringList({"Beta", "Alpha"}));

    const MatchItemRef& alpha = rows.at(1);
    EXPECT_FALSE(alpha->episodeId().has_value());
    EXPECT_EQ(alpha->typeDesc(), QStringLiteral("TV动画"));  // the first match's, not later ones'
    ASSERT_TRUE(alpha->isExpandable());
    // The episode titles run 3, 1, 2 on purpose: sorting them by title would change the order, so
    // this shows that only the anime level is sorted.
    EXPECT_EQ(titles(*alpha->items()), QStringList({"第3话", "第1话", "第2话"}));
    QList<qint64> ids;
    for (const auto& episode : *alpha->items()) {
        EXPECT_FALSE(episode->typeDesc().has_value());
        EXPECT_FALSE(episode->isExpandable());
        ASSERT_TRUE(episode->episodeId().has_value());
        ids << *episode->episodeId();
    }
    EXPECT_EQ(ids, QList<qint64>({101, 102, 103}));
}

TEST(MatchRows, SortsAnimeByTitleDescendingByCodePoint) {
    struct Case {
        QStringList answerOrder;
        QStringList expected;
    };
    const QList<Case> cases = {
        {{"A anime", "B anime"}, {"B anime", "A anime"}},
        // No locale: every lower-case letter is greater than every upper-case one.
        {{"Zeta", "alpha"}, {"alpha", "Zeta"}},
        // A prefix is smaller than the longer title.
        {{"Ab", "Abc", "A"}, {"Abc", "Ab", "A"}},
        // U+20000 lies beyond U+FFFD by code point, though its UTF-16 units are smaller.
        {{QString::fromUtf8("\xef\xbf\xbd"), QString::fromUcs4(U"\U00020000")},
         {QString::fromUcs4(U"\U00020000"), QString::fromUtf8("\xef\xbf\xbd")}},
        {{"进击的巨人", "Attack"}, {"进击的巨人", "Attack"}},
    };
    for (const Case& c : cases) {
        MatchCollection collection;
        // Each title gets its own anime id, or the titles would fall into one group. The episode
        // ids follow as 100, 200, 300.
        qint64 id = 1;
        for (const QString& title : c.answerOrder) {
            collection.collection.append(makeMatch(id, title, id * 100, "ep"));
            ++id;
        }
        // The answer order is printed on failure, which tells the cases of the loop apart.
        EXPECT_EQ(titles(MatchRows::fromMatchCollection(collection)), c.expected)
            << c.answerOrder.join('|').toStdString();
    }
}

TEST(MatchRows, KeepsAnimeApartByIdEvenWithEqualTitles) {
    MatchCollection collection;
    collection.collection = {makeMatch(1, "Same", 11, "a"), makeMatch(2, "Same", 21, "b"),
                             makeMatch(1, "Same", 12, "c")};
    const MatchItemList rows = MatchRows::fromMatchCollection(collection);
    ASSERT_EQ(rows.size(), 2);
    // Ids 11 and 12 belong to one row and 21 to the other, 2 + 1 = 3. The sum is used because the
    // order of two equal titles is left open.
    EXPECT_EQ(rows.at(0)->items()->size() + rows.at(1)->items()->size(), 3);
}

TEST(MatchRows, EmptyAnswerGivesNoRows) {
    EXPECT_TRUE(MatchRows::fromMatchCollection(MatchCollection{}).isEmpty());
    EXPECT_TRUE(MatchRows::fromSearchResult(SearchResult{}).isEmpty());
}

TEST(MatchRows, SearchRowsKeepTheAnswerOrder) {
    SearchResult result;
    SearchCollection zeta;
    zeta.animeTitle = "Zeta";
    zeta.typeDescription = "TV动画";
    zeta.collection = {Search{7, "第2话"}, Search{5, "第1话"}};
    SearchCollection alpha;
    alpha.animeTitle = "alpha";
    alpha.typeDescription = "OVA";
    SearchCollection beta;
    beta.animeTitle = "Beta";
    beta.collection = {Search{9, "特别篇"}};
    // Sorted as match rows are, these would read alpha, Zeta, Beta. The different order given here
    // shows that search rows are not sorted.
    result.collection = {beta, alpha, zeta};

    const MatchItemList rows = MatchRows::fromSearchResult(result);
    EXPECT_EQ(titles(rows), QStringList({"Beta", "alpha", "Zeta"}));
    // Beta was given no type, yet its row must hold an empty string: an optional without a value
    // would not compare equal to QString().
    EXPECT_EQ(rows.at(0)->typeDesc(), QString());
    EXPECT_EQ(rows.at(1)->typeDesc(), QStringLiteral("OVA"));
    EXPECT_FALSE(rows.at(1)->isExpandable());  // an anime without episodes
    EXPECT_FALSE(rows.at(2)->episodeId().has_value());

    const MatchItemList episodes = *rows.at(2)->items();
    EXPECT_EQ(titles(episodes), QStringList({"第2话", "第1话"}));
    EXPECT_EQ(episodes.at(0)->episodeId(), 7);
    EXPECT_EQ(episodes.at(1)->episodeId(), 5);
    // An episode has no child list at all, which is not the same as an empty one.
    EXPECT_FALSE(episodes.at(0)->items().has_value());
    EXPECT_FALSE(episodes.at(0)->typeDesc().has_value());
}

TEST(MatchItemModel, ShowsRowsAsATree) {
    MatchCollection collection;
    collection.collection = {makeMatch(1, "A", 11, "a1"), makeMatch(2, "B", 21, "b1"),
                             makeMatch(1, "A", 12, "a2")};
    MatchItemModel model;
    model.setRows(MatchRows::fromMatchCollection(collection));

    ASSERT_EQ(model.rowCount(), 2);
    // Descending titles put B in row 0 and A in row 1, although A comes first in the answer.
    const QModelIndex b = model.index(0, 0);
    const QModelIndex a = model.index(1, 0);
    EXPECT_EQ(b.data().toString(), "B");
    EXPECT_EQ(a.data(Qt::ToolTipRole).toString(), "A");
    EXPECT_EQ(a.data(MatchItemModel::TypeDescRole).toString(), "TV动画");
    // Validity is checked rather than a number, because toLongLong() on an invalid variant gives
    // 0, which would look like an id.
    EXPECT_FALSE(a.data(MatchItemModel::EpisodeIdRole).isValid());
    EXPECT_TRUE(model.hasChildren(a));
    ASSERT_EQ(model.rowCount(a), 2);

    const QModelIndex a2 = model.index(1, 0, a);
    EXPECT_EQ(a2.data().toString(), "a2");
    EXPECT_EQ(a2.data(MatchItemModel::EpisodeIdRole).toLongLong(), 12);
    // A tree view walks upwards through parent(), so it has to lead back to the very index the
    // child was made from, and to an invalid index at the top level.
    EXPECT_EQ(model.parent(a2), a);
    EXPECT_FALSE(model.parent(a).isValid());
    EXPECT_FALSE(model.hasChildren(a2));
    EXPECT_EQ(model.itemAt(a2)->episodeId(), 12);

    // Two rows and one column exist, so row 2 and column 1 are the first positions out of range.
    // They must give invalid indexes.
    EXPECT_FALSE(model.index(2, 0).isValid());
    EXPECT_FALSE(model.index(0, 1).isValid());
    EXPECT_EQ(model.itemAt(QModelIndex()), nullptr);

    // Replacing the rows ends the life of the indexes taken above; they must not be used after
    // this call.
    model.setRows({});
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(MatchsCell, ShowsTheBadgeBeforeTheTitle) {
    MatchCollection collection;
    collection.collection = {makeMatch(1, "Anime", 11, "Episode", "TV动画")};
    const MatchItemList rows = MatchRows::fromMatchCollection(collection);

    MatchsCell cell;
    // The size is fixed before the item is set, so that the positions below can be computed from a
    // width of 300.
    cell.resize(300, cell.preferredHeight());
    cell.setModel(rows.at(0));
    EXPECT_FALSE(cell.typeLabel()->isHidden());
    EXPECT_EQ(cell.typeLabel()->text(), "TV动画");
    EXPECT_EQ(cell.titleLabel()->text(), "Anime");
    EXPECT_EQ(cell.titleLabel()->toolTip(), "Anime");
    EXPECT_EQ(cell.typeLabel()->geometry().topLeft(), QPoint(0, MatchsCell::kTopMargin));
    // QRect::right() is the last pixel inside the badge, so one is added to reach the first pixel
    // after it, and then the spacing.
    EXPECT_EQ(cell.titleLabel()->x(), cell.typeLabel()->geometry().right() + 1 + MatchsCell::kBadgeSpacing);
    EXPECT_EQ(cell.titleLabel()->y(), MatchsCell::kTopMargin);
    // The title takes all the remaining width: in a cell 300 wide, the last pixel is 299.
    EXPECT_EQ(cell.titleLabel()->geometry().right(), 299);
    EXPECT_EQ(MatchsCell::badgeColor(), QColor(20, 180, 9));

    // An episode has no badge: the title starts at the leading edge.
    cell.setModel(rows.at(0)->items()->at(0));
    EXPECT_TRUE(cell.typeLabel()->isHidden());
    EXPECT_EQ(cell.titleLabel()->text(), "Episode");
    EXPECT_EQ(cell.titleLabel()->x(), 0);

    // A long title is cut with an ellipsis; the tooltip keeps it whole.
    const QString longTitle = QString("很长的标题").repeated(40);
    collection.collection = {makeMatch(1, longTitle, 11, "")};
    cell.setModel(MatchRows::fromMatchCollection(collection).at(0));
    EXPECT_EQ(cell.titleLabel()->toolTip(), longTitle);
    EXPECT_TRUE(cell.titleLabel()->text().endsWith(QChar(0x2026)));

    // A null item is allowed and empties the cell, so that nothing of the long title stays on
    // show.
    cell.setModel(nullptr);
    EXPECT_TRUE(cell.typeLabel()->isHidden());
    EXPECT_TRUE(cell.titleLabel()->isHidden());
}

}  // namespace
