#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include "network/EpisodeType.h"

// One episode of a search answer.
struct Search {
    qint64 id = 0;  // JSON key "episodeId"
    QString episodeTitle;

    static Search fromJson(const QJsonObject& object);
};

// One anime of a search answer, with its episodes.
struct SearchCollection {
    qint64 animeId = 0;
    QString animeTitle;
    EpisodeType type = EpisodeType::unknown;
    QString typeDescription;
    QList<Search> collection;  // JSON key "episodes"

    static SearchCollection fromJson(const QJsonObject& object);
};

// The payload of a search answer.
struct SearchResult {
    bool hasMore = false;
    QList<SearchCollection> collection;  // JSON key "animes"

    static SearchResult fromJson(const QJsonObject& object);
    QString description() const;
};
