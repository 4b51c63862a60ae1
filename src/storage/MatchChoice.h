#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// What the user chose for a file in the match panels: one episode of the service, with the
// titles that name it on screen, or playing without the service's danmaku.
struct MatchChoice {
    enum class Kind { episode, noDanmaku };

    Kind kind = Kind::noDanmaku;
    qint64 episodeId = 0;  // above 0 for an episode, 0 otherwise
    QString animeTitle;
    QString episodeTitle;
    // The anime's kind as the service names it ("tvseries", "ova", "movie"…); empty when the
    // match came without one (choices kept by earlier releases).
    QString animeType;

    static MatchChoice episode(qint64 episodeId, const QString& animeTitle, const QString& episodeTitle,
                               const QString& animeType = {});
    static MatchChoice noDanmaku();

    bool isEpisode() const { return kind == Kind::episode; }
    bool operator==(const MatchChoice& other) const = default;

    // The stored form: a JSON object, {"kind": "episode", "episodeId": 1, "animeTitle": "…",
    // "episodeTitle": "…", "animeType": "…"} or {"kind": "noDanmaku"}; animeType only when known.
    QByteArray toJson() const;
    // Absent with the reason in *error for anything that is not such an object: an episode
    // needs a whole episodeId above 0; titles may be missing but not of another type.
    static std::optional<MatchChoice> fromJson(const QByteArray& bytes, QString* error);
};
