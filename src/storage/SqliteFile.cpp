/*
 * Opens a database file, checks it, and replaces it with a fresh one if it is corrupt. Opening
 * runs up to three attempts: the first, a second look after corruption, and a last one once the
 * damaged file is out of the way. Errors other than corruption end it at once and leave the file
 * where it is. Each failed attempt is closed before the next, because they share one connection
 * handle.
 */
#include "storage/SqliteFile.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <utility>

#include "storage/CorruptFile.h"
#include "support/Diagnostic.h"
#include "support/LogCategories.h"

namespace {

constexpr int kBusyTimeoutMs = 5000;

bool isCorruption(int code) {
    // Extended codes carry the primary code in their low byte: SQLITE_CORRUPT_INDEX is 779, and
    // 779 & 0xff gives 11, SQLITE_CORRUPT.
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

}  // namespace

SqliteFile::SqliteFile(QString owner, QString path) : owner_(std::move(owner)), path_(std::move(path)) {}

SqliteFile::~SqliteFile() {
    close();
}

void SqliteFile::close() {
    if (db_) {
        // Statements are owned by their users and finalised before this; v2 waits for any
        // that were not instead of failing.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

void SqliteFile::diagnostic(const QString& line) const {
    writeDiagnostic(lcStorage(), owner_ + QStringLiteral(": ") + line);
}

int SqliteFile::exec(const char* sql) {
    if (!db_) {
        return SQLITE_MISUSE;
    }
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
}

int SqliteFile::openAndCheck() {
    const QByteArray nativePath = QFile::encodeName(path_);
    int rc =
        sqlite3_open_v2(nativePath.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // The text comes from the code, not the connection, since a failed open may leave no
        // handle to ask.
        lastError_ = QString::fromUtf8(sqlite3_errstr(rc));
        return rc;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // SQLite opens files lazily, so a file that is no database is typically noticed here and not
    // by the open call. The busy timeout is set beforehand because changing the journal mode can
    // meet another connection's lock.
    rc = exec("PRAGMA journal_mode = WAL");
    if (rc == SQLITE_OK) {
        rc = quickCheck(db_);
    }
    if (rc != SQLITE_OK) {
        // Must be read before the caller closes the connection, which owns the message.
        lastError_ = QString::fromUtf8(sqlite3_errmsg(db_));
    }
    return rc;
}

int SqliteFile::quickCheck(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            // A sound database gives the single row "ok"; any other text describes a problem and
            // becomes SQLITE_CORRUPT. The text belongs to the statement, so it is compared before
            // finalising.
            rc = text && qstrcmp(text, "ok") == 0 ? SQLITE_OK : SQLITE_CORRUPT;
        }
    }
    sqlite3_finalize(stmt);
    return rc;
}

bool SqliteFile::open() {
    close();
    const QString folder = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(folder)) {
        lastError_ = QStringLiteral("the folder %1 cannot be made").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    int rc = openAndCheck();
    if (rc == SQLITE_OK) {
        return true;
    }
    close();
    if (!isCorruption(rc)) {
        return false;
    }
    // Another player may have replaced the file in the meantime: look once more before moving
    // anything.
    rc = openAndCheck();
    if (rc == SQLITE_OK) {
        return true;
    }
    close();
    if (!isCorruption(rc)) {
        return false;
    }
    // The journal goes along because it belongs to the damaged file and must not be left for the
    // fresh one.
    const QString aside = CorruptFile::moveAside(path_, {QStringLiteral("-wal")});
    if (aside.isEmpty()) {
        diagnostic(QStringLiteral("%1 is not a usable database (%2) and could not be moved aside; "
                                  "going on without it")
                       .arg(QDir::toNativeSeparators(path_), lastError_));
        return false;
    }
    // The shared-memory index holds no data of its own and is rebuilt by SQLite.
    QFile::remove(path_ + QStringLiteral("-shm"));
    diagnostic(QStringLiteral("%1 is not a usable database (%2); moved it to %3 and started a fresh one")
                   .arg(QDir::toNativeSeparators(path_), lastError_, QDir::toNativeSeparators(aside)));
    // The path is free now, so SQLITE_OPEN_CREATE makes a new file; a failure here is final.
    if (openAndCheck() != SQLITE_OK) {
        close();
        return false;
    }
    return true;
}
