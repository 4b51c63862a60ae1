#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The service's comment answers on disk: cache directory / episode id / key, valid for
// danmakuCacheDay days after the file's modification time.
class CacheManager {
public:
    static CacheManager& shared();
    // The app's own cache folder (QStandardPaths::CacheLocation, e.g. ~/.cache/tovalu).
    static QString cacheDirectory();

    std::optional<QByteArray> cachedData(qint64 episodeId, const QString& key);
    void storeData(qint64 episodeId, const QString& key, const std::optional<QByteArray>& data);
};
