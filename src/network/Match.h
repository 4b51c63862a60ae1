#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include "network/EpisodeType.h"

// One candidate episode of a match answer.
struct Match {
    qint64 episodeId = 0;
    qint64 animeId = 0;
    QString animeTitle;
    QString episodeTitle;
    EpisodeType type = EpisodeType::unknown;
    QString typeDescription;
    qint64 shift = 0;

    // Every field from the member of its own name; missing or mistyped members keep the default.
    static Match fromJson(const QJsonObject& object);
    // For log lines.
    QString description() const;
};

// The payload of a match answer.
struct MatchCollection {
    bool isMatched = false;   // JSON key "isMatched"
    QList<Match> collection;  // JSON key "matches"

    static MatchCollection fromJson(const QJsonObject& object);
    QString description() const;
};
