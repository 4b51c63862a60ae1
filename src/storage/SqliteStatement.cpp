/*
 * Wraps one prepared statement from preparation through binding and stepping to reading columns. A
 * failed preparation leaves no statement, which ok() reports and step() turns into SQLITE_MISUSE.
 * Column values are copied out, so they outlive the next step.
 */
#include "storage/SqliteStatement.h"

#include <sqlite3.h>

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) {
    // A null connection skips preparation and leaves the statement null; finalising null later
    // does nothing.
    if (db && sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(stmt_);
}

void SqliteStatement::bind(int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // constData() is never null, so the empty text is stored as '' and not as NULL.
    sqlite3_bind_text(stmt_, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void SqliteStatement::bind(int index, const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        // An empty array becomes a zero-length blob, distinct from NULL.
        sqlite3_bind_zeroblob(stmt_, index, 0);
    } else {
        sqlite3_bind_blob(stmt_, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
}

void SqliteStatement::bind(int index, qint64 value) {
    sqlite3_bind_int64(stmt_, index, value);
}

void SqliteStatement::bind(int index, double value) {
    sqlite3_bind_double(stmt_, index, value);
}

void SqliteStatement::bindNull(int index) {
    sqlite3_bind_null(stmt_, index);
}

int SqliteStatement::step() {
    return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE;
}

bool SqliteStatement::columnIsNull(int index) const {
    return sqlite3_column_type(stmt_, index) == SQLITE_NULL;
}

QString SqliteStatement::columnText(int index) const {
    // The text is fetched before its length, so the byte count refers to the UTF-8 form.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt_, index));
}

QByteArray SqliteStatement::columnBytes(int index) const {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, index));
    const int size = sqlite3_column_bytes(stmt_, index);
    // NULL and a zero-length blob both come back as an empty array; columnIsNull() tells them
    // apart if asked before the value is read.
    return size > 0 ? QByteArray(bytes, size) : QByteArray();
}

qint64 SqliteStatement::columnInt(int index) const {
    return sqlite3_column_int64(stmt_, index);
}

double SqliteStatement::columnDouble(int index) const {
    return sqlite3_column_double(stmt_, index);
}
