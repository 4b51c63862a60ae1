/*
 * Moves an old plist of file hashes into the library and then renames the file, so its absence
 * marks the work as done. Since run is called on every cache access, paths that failed are
 * remembered for the life of the process and skipped afterwards. The steps are ordered so that the
 * list is renamed only after its rows are in the library.
 */
#include "network/HashCacheImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <cstdio>

#include "network/HashCachePlist.h"
#include "storage/CacheManager.h"
#include "storage/CorruptFile.h"
#include "storage/LegacyBackup.h"
#include "storage/LibraryStore.h"
#include "support/Diagnostic.h"
#include "support/LogCategories.h"

namespace {

void diagnostic(const QString& line) {
    writeDiagnostic(lcStorage(), QStringLiteral("FileHashCache: ") + line);
}

// The lists this run has given up on: the list is looked for at every lookup, and a failure
// that stays until the user acts is said once and not tried again until the next run. A list
// that was brought in but could not be renamed is not brought in over newer rows again.
QMutex settledMutex;
// Read and written only with settledMutex held.
QSet<QString> settledPaths;

bool settled(const QString& path) {
    QMutexLocker lock(&settledMutex);
    return settledPaths.contains(path);
}

void settle(const QString& path, const QString& line) {
    QMutexLocker lock(&settledMutex);
    settledPaths.insert(path);
    diagnostic(line);
}

// A missing field leaves ok false, so it gives no value, just as text that is not a number does.
std::optional<qint64> number(const HashCachePlist::Fields& fields, const QString& name) {
    const auto found = fields.find(name);
    bool ok = false;
    const qint64 value = found == fields.end() ? 0 : found->second.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

bool importEntries(LibraryStore& library, const HashCachePlist::Entries& entries) {
    return library.inTransaction([&] {
        for (const auto& [key, fields] : entries) {
            const auto hash = fields.find(QStringLiteral("hash"));
            // An entry without a hash is passed over and does not fail the import.
            if (hash == fields.end()) {
                continue;
            }
            const std::optional<qint64> size = number(fields, QStringLiteral("size"));
            const std::optional<qint64> modified = number(fields, QStringLiteral("modified"));
            // Both numbers are needed: a size without a modification time gives no stamp, and
            // FileHashCache then treats the entry as a miss.
            const std::optional<SourceStamp> stamp =
                size && modified ? std::optional<SourceStamp>(SourceStamp{*size, *modified}) : std::nullopt;
            // The list holds ready-made keys and no addresses, hence the empty URL. False ends the
            // walk at the first row that cannot be stored.
            if (!library.storeHash(key, QUrl(), hash->second, stamp)) {
                return false;
            }
        }
        return true;
    });
}

}  // namespace

QString HashCacheImport::legacyPath() {
    return QDir(CacheManager::cacheDirectory()).filePath(QStringLiteral("fileHash.plist"));
}

bool HashCacheImport::run(LibraryStore& library, const QString& path) {
    // The file check comes first, so the usual case of no list never takes the lock.
    if (!QFileInfo::exists(path) || settled(path)) {
        return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        settle(path, QStringLiteral("cannot read %1 (%2); its hashes are brought in once it can be")
                         .arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    // Closed before the file is moved or renamed below, which Windows can refuse while it is open.
    file.close();
    const Result<HashCachePlist::Entries> parsed = HashCachePlist::parse(bytes);
    if (!parsed) {
        const QString aside = CorruptFile::moveAside(path);
        if (aside.isEmpty()) {
            settle(path, QStringLiteral("%1 is not a hash cache (%2) and could not be moved aside; "
                                        "going on without it")
                             .arg(QDir::toNativeSeparators(path), parsed.error().description()));
            return false;
        }
        // No settle is needed here: the file has left this path, so the next call stops at the
        // existence check.
        diagnostic(QStringLiteral("%1 is not a hash cache (%2); moved it to %3")
                       .arg(QDir::toNativeSeparators(path), parsed.error().description(),
                            QDir::toNativeSeparators(aside)));
        return true;
    }
    if (!library.available() || !importEntries(library, parsed.value())) {
        settle(path, QStringLiteral("cannot bring %1 into %2; it stays where it is")
                         .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(library.path())));
        return false;
    }
    // Done last on purpose. If the program dies before the rename, the list is still there and is
    // imported again; renaming first could lose rows that were never written.
    if (LegacyBackup::keep(path).isEmpty()) {
        // Still a success, as the rows are in. Settling the path stops the next access from
        // importing the same list over rows stored since.
        settle(path, QStringLiteral("brought %1 into %2 but could not rename it")
                         .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(library.path())));
    }
    return true;
}
