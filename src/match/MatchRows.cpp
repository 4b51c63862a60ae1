/*
 * Turns the service's flat or nested answers into two-level rows, anime above episodes. Match
 * answers arrive as single episodes and are grouped by anime id, then sorted by title; search
 * answers are already nested and keep their order. The rows own copies of the titles and ids they
 * show, so choiceIn() can later rebuild a choice from them without the answer.
 */
#include "match/MatchRows.h"

#include <QHash>
#include <algorithm>
#include <vector>

#include "network/Match.h"
#include "network/Search.h"

namespace {

// One anime of a match answer; its episodes are appended while the answer is read.
class AnimateModel : public MatchItem {
public:
    // Starts with an empty list rather than an absent one, because append() dereferences items_
    // without a check.
    AnimateModel(const QString& title, const QString& typeDesc)
        : MatchItem(MatchItemList(), title, std::nullopt, typeDesc) {}

    void append(MatchItemRef episode) { items_->append(std::move(episode)); }

protected:
    AnimateModel(const QString& title, qint64 episodeId)
        : MatchItem(MatchItemList(), title, episodeId, std::nullopt) {}
};

// One episode of a match answer: a leaf with its id.
class EpisodeModel : public AnimateModel {
public:
    EpisodeModel(const QString& title, qint64 episodeId) : AnimateModel(title, episodeId) {}
};

// An episode of a search answer.
class SearchItem : public MatchItem {
public:
    explicit SearchItem(const Search& search)
        : MatchItem(std::nullopt, search.episodeTitle, search.id, std::nullopt) {}
};

// An anime of a search answer, its episodes as children.
class SearchCollectionItem : public MatchItem {
public:
    // The children are built by a static function since they are an argument of the base
    // constructor, which runs before this object exists.
    explicit SearchCollectionItem(const SearchCollection& anime)
        : MatchItem(episodes(anime), anime.animeTitle, std::nullopt, anime.typeDescription) {}

private:
    static MatchItemList episodes(const SearchCollection& anime) {
        MatchItemList list;
        list.reserve(anime.collection.size());
        for (const Search& search : anime.collection) {
            list.append(std::make_shared<SearchItem>(search));
        }
        return list;
    }
};

}  // namespace

bool MatchRows::titleGoesBefore(const QString& a, const QString& b) {
    // Code points, not UTF-16 units: a character beyond the basic plane is greater than
    // every character inside it.
    const QList<uint> left = a.toUcs4();
    const QList<uint> right = b.toUcs4();
    // The swapped ranges give descending order: "B" goes before "A", and "AB" before its own
    // prefix "A". Equal titles give false both ways, as sorting requires.
    return std::lexicographical_compare(right.begin(), right.end(), left.begin(), left.end());
}

MatchItemList MatchRows::fromMatchCollection(const MatchCollection& collection) {
    std::vector<std::shared_ptr<AnimateModel>> animes;
    QHash<qint64, std::shared_ptr<AnimateModel>> byAnimeId;
    for (const Match& match : collection.collection) {
        // A new id inserts a null pointer, which the next lines fill. The reference stays valid
        // because nothing else is inserted into the hash during this pass. Anime ids 7, 3, 7 yield
        // two rows, the first holding two episodes.
        std::shared_ptr<AnimateModel>& anime = byAnimeId[match.animeId];
        if (!anime) {
            anime = std::make_shared<AnimateModel>(match.animeTitle, match.typeDescription);
            // The hash has no useful order, so the vector remembers the order of first appearance.
            animes.push_back(anime);
        }
        anime->append(std::make_shared<EpisodeModel>(match.episodeTitle, match.episodeId));
    }

    // Stable, so different anime with the same title keep the order in which the answer first
    // named them.
    std::stable_sort(animes.begin(), animes.end(),
                     [](const auto& a, const auto& b) { return titleGoesBefore(a->title(), b->title()); });

    MatchItemList rows;
    rows.reserve(static_cast<qsizetype>(animes.size()));
    for (auto& anime : animes) {
        rows.append(std::move(anime));
    }
    return rows;
}

// Searches only the children, never the anime rows themselves, and the first hit wins. The rows
// must not contain null entries. Only the id and the two titles are filled in.
std::optional<Match> MatchRows::choiceIn(const MatchItemList& rows, qint64 episodeId) {
    for (const MatchItemRef& anime : rows) {
        for (const MatchItemRef& episode : anime->items().value_or(MatchItemList())) {
            // An episode row without an id holds an empty optional, which equals no number.
            if (episode->episodeId() == episodeId) {
                Match choice;
                choice.episodeId = episodeId;
                choice.animeTitle = anime->title();
                choice.episodeTitle = episode->title();
                return choice;
            }
        }
    }
    return std::nullopt;
}

MatchItemList MatchRows::fromSearchResult(const SearchResult& result) {
    MatchItemList rows;
    rows.reserve(result.collection.size());
    for (const SearchCollection& anime : result.collection) {
        rows.append(std::make_shared<SearchCollectionItem>(anime));
    }
    return rows;
}
