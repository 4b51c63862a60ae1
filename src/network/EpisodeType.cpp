/*
 * Converts episode types to and from their wire text by searching one table in both directions, so
 * the two conversions cannot drift apart.
 */
#include "network/EpisodeType.h"

#include <array>
#include <utility>

namespace {

// The length is spelled out, so a new enum case needs both its row and a larger count.
const std::array<std::pair<EpisodeType, const char*>, 10> kTexts = {{
    {EpisodeType::tvSeries, "tvseries"},
    {EpisodeType::tvSpecial, "tvspecial"},
    {EpisodeType::ova, "ova"},
    {EpisodeType::movie, "movie"},
    {EpisodeType::musicvideo, "musicvideo"},
    {EpisodeType::web, "web"},
    {EpisodeType::other, "other"},
    {EpisodeType::jpMovie, "jpmovie"},
    {EpisodeType::jpDrama, "jpdrama"},
    {EpisodeType::unknown, "unknown"},
}};

}  // namespace

QString text(EpisodeType type) {
    for (const auto& [value, wire] : kTexts) {
        if (value == type) {
            return QString::fromLatin1(wire);
        }
    }
    return QStringLiteral("unknown");
}

EpisodeType episodeTypeFromText(const QString& text) {
    for (const auto& [value, wire] : kTexts) {
        // The comparison is exact and case-sensitive: "movie" is found, "Movie" gives unknown.
        if (text == QLatin1String(wire)) {
            return value;
        }
    }
    return EpisodeType::unknown;
}
