/*
 * Keeps answers as one file per episode id and key, with no index: a file's modification time is
 * the only record of its age, so storing an answer again renews its life. Both cachedData() and
 * storeData() check the key first and then build the path through episodeFolder(), so a write
 * lands where the next lookup searches. Failures on either side end in a debug line rather than an
 * error for the caller, who sees just a miss or nothing at all.
 */
#include "storage/CacheManager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "storage/DebugLine.h"
#include "storage/Preferences.h"
#include "support/LogCategories.h"
#include "support/TvlCategory.h"

namespace {

// The key becomes a file name inside the episode's folder; anything that could name a path
// elsewhere is refused.
bool isSafeKey(const QString& key) {
    // The names "." and ".." contain no slash but would still resolve to the folder itself or its
    // parent, so they are tested by name. A null character would cut the name short once it
    // reaches the system as a C string.
    return !key.isEmpty() && key != QLatin1String(".") && key != QLatin1String("..") &&
           !key.contains(QLatin1Char('/')) && !key.contains(QChar(0));
}

QString unsafeKeyDescription(const QString& key) {
    return QStringLiteral("the key \"%1\" is not a plain file name").arg(key);
}

QString episodeFolder(qint64 episodeId) {
    return CacheManager::cacheDirectory() + QLatin1Char('/') + QString::number(episodeId);
}

}  // namespace

CacheManager::CacheManager(Preferences& preferences) : preferences_(&preferences) {}

QString CacheManager::cacheDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

std::optional<QByteArray> CacheManager::cachedData(qint64 episodeId, const QString& key) {
    const auto readFailed = [episodeId](const QString& description) {
        writeDebugLine(QStringLiteral("读取缓存出错 episodeId:") + QString::number(episodeId) +
                       QStringLiteral(", error:") + description);
        return std::nullopt;
    };
    if (!isSafeKey(key)) {
        return readFailed(unsafeKeyDescription(key));
    }
    const QString path = episodeFolder(episodeId) + QLatin1Char('/') + key;
    const QFileInfo info(path);
    // A missing file is the ordinary miss and stays silent; the debug line is kept for bad keys
    // and for files that exist but cannot be read.
    if (!info.exists()) {
        return std::nullopt;
    }
    const QDateTime modified = info.lastModified();
    if (!modified.isValid()) {
        return std::nullopt;
    }
    const std::optional<QDateTime> expiry =
        TvlCategory::dateByAddingDays(modified, preferences_->danmakuCacheDay.get());
    // An expired file is not deleted here; it stays on disk until storeData() replaces it.
    if (!expiry || *expiry < QDateTime::currentDateTime()) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return readFailed(file.errorString());
    }
    QByteArray bytes = file.readAll();
    // readAll() has no failure result of its own and may return partial or empty bytes, so the
    // error state decides whether they count.
    if (file.error() != QFileDevice::NoError) {
        return readFailed(file.errorString());
    }
    qCDebug(lcStorage).noquote() << QString::number(episodeId) + QStringLiteral(" 命中缓存");
    return bytes;
}

void CacheManager::storeData(qint64 episodeId, const QString& key, const std::optional<QByteArray>& data) {
    const auto writeFailed = [](const QString& description) {
        writeDebugLine(QStringLiteral("弹幕写缓存出错 ") + description);
    };
    if (!isSafeKey(key)) {
        writeFailed(unsafeKeyDescription(key));
        return;
    }
    const QString folder = episodeFolder(episodeId);
    if (!QDir().mkpath(folder)) {
        writeFailed(QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
        return;
    }
    // Without data the folder has been created, but a file already stored under the key is left as
    // it was.
    if (!data) {
        return;
    }
    // A complete new file replaces the old one, so a reader never sees half an answer.
    QSaveFile file(folder + QLatin1Char('/') + key);
    if (!file.open(QIODevice::WriteOnly)) {
        writeFailed(file.errorString());
        return;
    }
    // A short write, such as on a full disk, drops the temporary file and leaves the earlier
    // answer in place.
    if (file.write(*data) != data->size()) {
        writeFailed(file.errorString());
        file.cancelWriting();
        return;
    }
    if (!file.commit()) {
        writeFailed(file.errorString());
    }
}
