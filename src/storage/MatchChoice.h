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

    static MatchChoice episode(qint64 episodeId, const QString& animeTitle, const QString& episodeTitle);
    static MatchChoice noDanmaku();

    bool isEpisode() const { return kind == Kind::episode; }
    bool operator==(const MatchChoice& other) const = default;

    // The stored form: a JSON object, {"kind": "episode", "episodeId": 1, "animeTitle": "…",
    // "episodeTitle": "…"} or {"kind": "noDanmaku"}.
    QByteArray toJson() const;
    // Absent with the reason in *error for anything that is not such an object: an episode
    // needs a whole episodeId above 0; titles may be missing but not of another type.
    static std::optional<MatchChoice> fromJson(const QByteArray& bytes, QString* error);
};
