/*
 * Builds match candidates out of a service answer and renders them as text. The collection reads
 * its own flag and hands each object in the list to the candidate reader. Both share one rule:
 * input that is missing or of the wrong type leaves a default behind and is not reported as an
 * error.
 */
#include "network/Match.h"

#include <QJsonArray>
#include <QStringList>

#include "network/JsonReader.h"

Match Match::fromJson(const QJsonObject& object) {
    Match match;
    if (auto v = JsonReader::integer(object, QStringLiteral("episodeId"))) match.episodeId = *v;
    if (auto v = JsonReader::integer(object, QStringLiteral("animeId"))) match.animeId = *v;
    if (auto v = JsonReader::string(object, QStringLiteral("animeTitle"))) match.animeTitle = *v;
    if (auto v = JsonReader::string(object, QStringLiteral("episodeTitle"))) match.episodeTitle = *v;
    if (auto v = JsonReader::string(object, QStringLiteral("type"))) match.type = episodeTypeFromText(*v);
    if (auto v = JsonReader::string(object, QStringLiteral("typeDescription"))) match.typeDescription = *v;
    if (auto v = JsonReader::integer(object, QStringLiteral("shift"))) match.shift = *v;
    return match;
}

QString Match::description() const {
    // Each arg call fills the lowest markers still open: the ids take %1 and %2, the four strings
    // %3 to %6 together, and the shift %7, so the calls must keep this order.
    return QStringLiteral(
               "Match(episodeId: %1, animeId: %2, animeTitle: %3, episodeTitle: %4, type: %5, "
               "typeDescription: %6, shift: %7)")
        .arg(episodeId)
        .arg(animeId)
        .arg(animeTitle, episodeTitle, text(type), typeDescription)
        .arg(shift);
}

MatchCollection MatchCollection::fromJson(const QJsonObject& object) {
    MatchCollection result;
    if (auto v = JsonReader::boolean(object, QStringLiteral("isMatched"))) result.isMatched = *v;
    const QJsonValue matches = object.value(QStringLiteral("matches"));
    // Anything but an array leaves the collection empty. The flag is read independently, so
    // isMatched can be true with nothing to pick.
    if (matches.isArray()) {
        for (const QJsonValue& item : matches.toArray()) {
            // An entry that is not an object cannot be a match; it is skipped rather than
            // turned into an episode 0 the user could pick.
            if (item.isObject()) {
                result.collection.append(Match::fromJson(item.toObject()));
            }
        }
    }
    return result;
}

QString MatchCollection::description() const {
    QStringList matches;
    for (const Match& match : collection) {
        matches << match.description();
    }
    return QStringLiteral("MatchCollection(isMatched: %1, collection: [%2])")
        .arg(isMatched ? QStringLiteral("true") : QStringLiteral("false"),
             matches.join(QStringLiteral(", ")));
}
