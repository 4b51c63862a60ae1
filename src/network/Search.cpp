/*
 * Builds the tree of a search answer from the top down: the result reads its animes and each anime
 * its episodes, both through one list helper. No step reports a failure; a member that cannot be
 * read keeps its default, so a partial answer gives a partial tree.
 */
#include "network/Search.h"

#include <QJsonArray>

#include "network/JsonReader.h"

namespace {

// Items that are not objects are skipped.
template <class T>
QList<T> objectList(const QJsonObject& object, const QString& key) {
    QList<T> list;
    const QJsonValue value = object.value(key);
    // A missing key or a value of another type leaves the list empty, the same as an empty array.
    if (value.isArray()) {
        for (const QJsonValue& item : value.toArray()) {
            if (item.isObject()) {
                list.append(T::fromJson(item.toObject()));
            }
        }
    }
    return list;
}

}  // namespace

Search Search::fromJson(const QJsonObject& object) {
    Search search;
    // An episode without a readable id is still listed, with id 0.
    if (auto v = JsonReader::integer(object, QStringLiteral("episodeId"))) search.id = *v;
    if (auto v = JsonReader::string(object, QStringLiteral("episodeTitle"))) search.episodeTitle = *v;
    return search;
}

SearchCollection SearchCollection::fromJson(const QJsonObject& object) {
    SearchCollection anime;
    if (auto v = JsonReader::integer(object, QStringLiteral("animeId"))) anime.animeId = *v;
    if (auto v = JsonReader::string(object, QStringLiteral("animeTitle"))) anime.animeTitle = *v;
    // The text is mapped only when present; otherwise the type stays EpisodeType::unknown.
    if (auto v = JsonReader::string(object, QStringLiteral("type"))) anime.type = episodeTypeFromText(*v);
    if (auto v = JsonReader::string(object, QStringLiteral("typeDescription"))) anime.typeDescription = *v;
    anime.collection = objectList<Search>(object, QStringLiteral("episodes"));
    return anime;
}

SearchResult SearchResult::fromJson(const QJsonObject& object) {
    SearchResult result;
    if (auto v = JsonReader::boolean(object, QStringLiteral("hasMore"))) result.hasMore = *v;
    result.collection = objectList<SearchCollection>(object, QStringLiteral("animes"));
    return result;
}

QString SearchResult::description() const {
    // The number counts the animes kept after parsing, not their episodes.
    return QStringLiteral("SearchResult(hasMore: %1, animes: %2)")
        .arg(hasMore ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(collection.size());
}
