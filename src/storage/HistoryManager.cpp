#include "storage/HistoryManager.h"

#include <QSettings>
#include <QVariantMap>

#include "storage/AbandonedLockFile.h"

namespace {

bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return true;
        default:
            return false;
    }
}

}  // namespace

const QString HistoryManager::storeKey = QStringLiteral("TvlWatchTimeHistory");

HistoryManager& HistoryManager::shared() {
    static HistoryManager manager;
    return manager;
}

const QHash<QString, double>& HistoryManager::storeObject() {
    load();
    return storeObject_;
}

void HistoryManager::saveWatchTime(const QString& key, double position) {
    load();
    storeObject_.insert(key, position);
    write();
}

void HistoryManager::removeWatchTime(const QString& key) {
    load();
    storeObject_.remove(key);
    write();
}

void HistoryManager::reload() {
    loaded_ = false;
    storeObject_.clear();
}

void HistoryManager::load() {
    if (loaded_) {
        return;
    }
    loaded_ = true;
    storeObject_.clear();
    const QVariant stored = QSettings(QStringLiteral("Tovalu"), QStringLiteral("Tovalu")).value(storeKey);
    if (stored.typeId() != QMetaType::QVariantMap) {
        return;
    }
    // Only a map of numbers is a history; anything else is left alone until the next save
    // replaces it.
    const QVariantMap map = stored.toMap();
    QHash<QString, double> history;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!isNumber(it.value())) {
            return;
        }
        history.insert(it.key(), it.value().toDouble());
    }
    storeObject_ = std::move(history);
}

void HistoryManager::write() {
    QVariantMap map;
    for (auto it = storeObject_.cbegin(); it != storeObject_.cend(); ++it) {
        map.insert(it.key(), it.value());
    }
    QSettings defaults(QStringLiteral("Tovalu"), QStringLiteral("Tovalu"));
    // A lock a crashed player left would otherwise hold this write (and the window) for 30 s.
    AbandonedLockFile::remove(AbandonedLockFile::forSettingsFile(defaults.fileName()));
    defaults.setValue(storeKey, map);
    defaults.sync();
}
