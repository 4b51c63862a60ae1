#pragma once

#include <optional>

#include "match/MatchItem.h"

struct Match;
struct MatchCollection;
struct SearchResult;

// Builds the rows of the match and search lists from the service's answers.
class MatchRows {
public:
    // One row per anime (badge: the first match's typeDescription), its episodes under it
    // in the answer's order; the anime rows sorted by title in descending code-point order.
    // The collection's isMatched flag plays no part.
    static MatchItemList fromMatchCollection(const MatchCollection& collection);

    // The anime of a search answer with their episodes, both in the answer's order.
    static MatchItemList fromSearchResult(const SearchResult& result);

    // The episode with this id among the rows' episodes, named by its anime row's title and
    // its own; absent when no episode row has the id.
    static std::optional<Match> choiceIn(const MatchItemList& rows, qint64 episodeId);

    // Whether a goes before b among anime rows: a's title is greater, compared code point
    // by code point with no locale.
    static bool titleGoesBefore(const QString& a, const QString& b);
};
