#include "storage/RecentFiles.h"

#include <QSettings>

#include "storage/AbandonedLockFile.h"

const QString RecentFiles::storeKey = QStringLiteral("TvlRecentFiles");

namespace {

QSettings userDefaults() {
    return QSettings(QStringLiteral("Tovalu"), QStringLiteral("Tovalu"));
}

}  // namespace

QStringList RecentFiles::paths() const {
    const QVariant stored = userDefaults().value(storeKey);
    QVariantList entries;
    switch (stored.typeId()) {
        case QMetaType::QStringList:
        case QMetaType::QVariantList:
            entries = stored.toList();
            break;
        case QMetaType::QString:
            // The settings file gives a list of one back as its one text.
            entries = {stored};
            break;
        default:
            return {};
    }
    QStringList paths;
    for (const QVariant& entry : std::as_const(entries)) {
        if (entry.typeId() != QMetaType::QString) return {};
        const QString path = entry.toString();
        if (!path.isEmpty() && !paths.contains(path)) paths.append(path);
    }
    return paths.mid(0, kMaxCount);
}

void RecentFiles::add(const QString& path) {
    if (path.isEmpty()) return;
    QStringList list = paths();
    list.removeAll(path);
    list.prepend(path);
    write(list.mid(0, kMaxCount));
}

void RecentFiles::clear() {
    write({});
}

void RecentFiles::write(const QStringList& paths) {
    QSettings defaults = userDefaults();
    // A lock a crashed player left would otherwise hold this write (and the window) for 30 s.
    AbandonedLockFile::remove(AbandonedLockFile::forSettingsFile(defaults.fileName()));
    defaults.setValue(storeKey, paths);
    defaults.sync();
}
