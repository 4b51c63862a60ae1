#pragma once

#include <QString>

// The kind of an anime entry, sent by the service as text.
enum class EpisodeType {
    tvSeries,
    tvSpecial,
    ova,
    movie,
    musicvideo,
    web,
    other,
    jpMovie,
    jpDrama,
    unknown,
};

// The text form on the wire ("tvseries", "jpmovie"…).
QString text(EpisodeType type);
// The case for a wire text; any text not in the table gives unknown.
EpisodeType episodeTypeFromText(const QString& text);
