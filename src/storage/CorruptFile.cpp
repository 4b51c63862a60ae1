/*
 * Builds one free name for a damaged file and its companions together, then renames the file first
 * and the companions after it, so a failed first rename leaves the whole set where it was.
 */
#include "storage/CorruptFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

QString CorruptFile::moveAside(const QString& path, const QStringList& companionSuffixes) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // A name counts as taken when a companion's new name exists too, because QFile::rename()
    // refuses to overwrite. A second move within the same second gets "-1" after the stamp.
    const auto taken = [&companionSuffixes](const QString& candidate) {
        if (QFileInfo::exists(candidate)) {
            return true;
        }
        for (const QString& suffix : companionSuffixes) {
            if (QFileInfo::exists(candidate + suffix)) {
                return true;
            }
        }
        return false;
    };
    QString target = path + QStringLiteral(".corrupt-") + stamp;
    for (int n = 1; taken(target); ++n) {
        target = path + QStringLiteral(".corrupt-") + stamp + QStringLiteral("-%1").arg(n);
    }
    if (!QFile::rename(path, target)) {
        return {};
    }
    for (const QString& suffix : companionSuffixes) {
        if (QFileInfo::exists(path + suffix)) {
            QFile::rename(path + suffix, target + suffix);
        }
    }
    return target;
}
