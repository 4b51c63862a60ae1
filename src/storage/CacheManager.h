#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class Preferences;

// The service's comment answers on disk: cache directory / episode id / key, valid for
// danmakuCacheDay days after the file's modification time.
class CacheManager {
public:
    static CacheManager& shared();
    // Reads the cache's life (danmakuCacheDay) from the preferences at every lookup.
    explicit CacheManager(Preferences& preferences);
    // The app's own cache folder (QStandardPaths::CacheLocation, e.g. ~/.cache/tovalu).
    static QString cacheDirectory();

    std::optional<QByteArray> cachedData(qint64 episodeId, const QString& key);
    void storeData(qint64 episodeId, const QString& key, const std::optional<QByteArray>& data);

private:
    Preferences* preferences_;
};
