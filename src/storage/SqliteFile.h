#pragma once

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// One SQLite database file opened for reading and writing with the care every store of the
// player needs: WAL journal, a busy timeout so that two running players wait for each other,
// and a whole check on opening. A file that is not a sound database is moved aside as
// "<name>.corrupt-<timestamp>" (its journal with it) with one diagnostic line on the standard
// error, and a fresh file takes its place; a folder that cannot be used leaves it closed.
class SqliteFile {
public:
    // `owner` names the store in diagnostic lines ("LibraryStore: …").
    SqliteFile(QString owner, QString path);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    // Opens the file (making its folder) as described above; false when it stays closed.
    bool open();
    void close();
    sqlite3* handle() const { return db_; }
    const QString& path() const { return path_; }
    // What the last failed open gave as its reason, for a readable diagnostic.
    const QString& lastError() const { return lastError_; }

    // Runs a statement without results; the SQLite result code.
    int exec(const char* sql);

    // Prints one line on the standard error, prefixed with the owner's name.
    void diagnostic(const QString& line) const;

    // SQLITE_OK when the database's pages all read back, SQLITE_CORRUPT when one does not. A
    // truncated file can pass the header check and still miss its pages; the stores are small,
    // so the whole file is checked once when it is opened.
    static int quickCheck(sqlite3* db);

private:
    int openAndCheck();

    QString owner_;
    QString path_;
    QString lastError_;
    sqlite3* db_ = nullptr;
};
