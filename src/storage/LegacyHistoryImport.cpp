/*
 * Takes the watch history out of the per-user settings and into the library. The stored value is
 * checked as a whole first: a proper history is written in one transaction and then moved to a
 * kept key, anything else is moved aside at once. In both cases the original key disappears, which
 * is how later runs know there is nothing to do.
 */
#include "storage/LegacyHistoryImport.h"

#include <QDateTime>
#include <QDir>
#include <QSettings>
#include <QVariantMap>
#include <cstdio>

#include "storage/AbandonedLockFile.h"
#include "storage/HistoryManager.h"
#include "storage/LegacyBackup.h"
#include "storage/LibraryStore.h"
#include "support/Diagnostic.h"
#include "support/LogCategories.h"

namespace {

void diagnostic(const QString& line) {
    writeDiagnostic(lcStorage(), QStringLiteral("HistoryManager: ") + line);
}

// Tests the stored type instead of trying a conversion, because QVariant would also turn text such
// as "0.5" into a number.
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

// Only a map of numbers is a history.
std::optional<QHash<QString, double>> historyIn(const QVariant& stored) {
    if (stored.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    const QVariantMap map = stored.toMap();
    QHash<QString, double> history;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!isNumber(it.value())) {
            // A single value of another type rejects the whole map, so a history is never imported
            // in part. An empty map passes and counts as a history with no entries.
            return std::nullopt;
        }
        history.insert(it.key(), it.value().toDouble());
    }
    return history;
}

// A free key beside the history's: "<key><suffix>", or with "-<n>" when that is taken.
QString freeKey(const QSettings& settings, const QString& base) {
    QString key = base;
    for (int n = 2; settings.contains(key); ++n) {
        key = base + QStringLiteral("-%1").arg(n);
    }
    return key;
}

// The value is written under its new key before the old one is removed, and sync() then writes
// both changes out at once. QSettings::remove() also drops subkeys, but those are separated by
// "/", so names like "TvlWatchTimeHistory.imported" are not touched.
void moveValue(QSettings& settings, const QString& to, const QVariant& value) {
    // A lock a crashed player left would otherwise hold this write (and the window) for 30 s.
    AbandonedLockFile::remove(AbandonedLockFile::forSettingsFile(settings.fileName()));
    settings.setValue(to, value);
    settings.remove(HistoryManager::storeKey);
    settings.sync();
}

}  // namespace

bool LegacyHistoryImport::run(LibraryStore& library) {
    QSettings settings(QStringLiteral("Tovalu"), QStringLiteral("Tovalu"));
    if (!settings.contains(HistoryManager::storeKey)) {
        return true;
    }
    const QVariant stored = settings.value(HistoryManager::storeKey);
    const std::optional<QHash<QString, double>> history = historyIn(stored);
    if (!history) {
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        const QString aside =
            freeKey(settings, HistoryManager::storeKey + QStringLiteral(".corrupt-") + stamp);
        moveValue(settings, aside, stored);
        diagnostic(QStringLiteral("%1 in %2 is not a watch history; moved it to %3")
                       .arg(HistoryManager::storeKey, QDir::toNativeSeparators(settings.fileName()), aside));
        return true;
    }
    const bool imported = library.inTransaction([&] {
        for (auto it = history->cbegin(); it != history->cend(); ++it) {
            if (!library.saveWatchPosition(it.key(), it.value())) {
                return false;
            }
        }
        return true;
    });
    // The settings are still unchanged here, so the next run can try the same import again.
    if (!imported) {
        return false;
    }
    // The first kept copy ends in ".imported"; if that key exists, the next one ends in
    // ".imported-2".
    moveValue(settings, freeKey(settings, HistoryManager::storeKey + LegacyBackup::suffix), stored);
    return true;
}
