/*
 * Tries "<path>.imported", then "-2", "-3" and so on until a name is free, then renames.
 */
#include "storage/LegacyBackup.h"

#include <QFile>
#include <QFileInfo>

QString LegacyBackup::keep(const QString& path) {
    QString target = path + suffix;
    for (int n = 2; QFileInfo::exists(target); ++n) {
        target = path + suffix + QStringLiteral("-%1").arg(n);
    }
    return QFile::rename(path, target) ? target : QString();
}
