/*
 * Turns a MatchChoice into the JSON object that is stored for it and reads such an object back,
 * refusing whatever does not fit. Writing and reading share the key constants, so a renamed key
 * would make values already stored unreadable. fromJson checks in order: syntax, object, kind, id,
 * titles. The first failure ends the reading with a reason in *error, which must point to a
 * string; a success leaves *error untouched.
 */
#include "storage/MatchChoice.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>

namespace {

const QString kKind = QStringLiteral("kind");
const QString kEpisodeId = QStringLiteral("episodeId");
const QString kAnimeTitle = QStringLiteral("animeTitle");
const QString kEpisodeTitle = QStringLiteral("episodeTitle");
const QString kAnimeType = QStringLiteral("animeType");
const QString kEpisodeKind = QStringLiteral("episode");
const QString kNoDanmakuKind = QStringLiteral("noDanmaku");

// JSON numbers are doubles: ids are whole and within the range a double holds exactly.
constexpr double kLargestExactId = 9007199254740992.0;  // 2^53

// A missing key succeeds and leaves *title as it was; a JSON null is not undefined, so it is
// refused like a number.
bool readTitle(const QJsonObject& object, const QString& key, QString* title, QString* error) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined()) {
        return true;
    }
    if (!value.isString()) {
        *error = key + QStringLiteral(" is not text");
        return false;
    }
    *title = value.toString();
    return true;
}

}  // namespace

MatchChoice MatchChoice::episode(qint64 episodeId, const QString& animeTitle, const QString& episodeTitle,
                                 const QString& animeType) {
    return {Kind::episode, episodeId, animeTitle, episodeTitle, animeType};
}

MatchChoice MatchChoice::noDanmaku() {
    // The member defaults already are this choice: kind noDanmaku, id 0 and empty titles.
    return {};
}

QByteArray MatchChoice::toJson() const {
    QJsonObject object;
    if (isEpisode()) {
        object.insert(kKind, kEpisodeKind);
        object.insert(kEpisodeId, static_cast<double>(episodeId));
        object.insert(kAnimeTitle, animeTitle);
        object.insert(kEpisodeTitle, episodeTitle);
        // Left out when empty; readTitle accepts the missing key, so the type comes back empty.
        if (!animeType.isEmpty()) {
            object.insert(kAnimeType, animeType);
        }
    } else {
        object.insert(kKind, kNoDanmakuKind);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<MatchChoice> MatchChoice::fromJson(const QByteArray& bytes, QString* error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = parseError.errorString();
        return std::nullopt;
    }
    if (!doc.isObject()) {
        *error = QStringLiteral("expected a JSON object");
        return std::nullopt;
    }
    const QJsonObject object = doc.object();
    const QString kind = object.value(kKind).toString();
    // Returns before episodeId and the titles are looked at, so stray keys beside this kind do no
    // harm. A missing kind reads as empty text and ends as unknown below.
    if (kind == kNoDanmakuKind) {
        return noDanmaku();
    }
    if (kind != kEpisodeKind) {
        *error = QStringLiteral("unknown kind \"%1\"").arg(kind);
        return std::nullopt;
    }
    const QJsonValue id = object.value(kEpisodeId);
    const double number = id.toDouble();
    // Must precede the cast to qint64 below. An id stored as text fails isDouble, 0 fails the
    // lower bound, and 1.5 fails because it truncates to 1.
    if (!id.isDouble() || number < 1 || number > kLargestExactId || std::trunc(number) != number) {
        *error = QStringLiteral("episodeId is not a whole number above 0");
        return std::nullopt;
    }
    // Starts with empty titles, which is what a missing title key leaves in place.
    MatchChoice choice = episode(static_cast<qint64>(number), {}, {});
    if (!readTitle(object, kAnimeTitle, &choice.animeTitle, error) ||
        !readTitle(object, kEpisodeTitle, &choice.episodeTitle, error) ||
        !readTitle(object, kAnimeType, &choice.animeType, error)) {
        return std::nullopt;
    }
    return choice;
}
