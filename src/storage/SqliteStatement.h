#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// A prepared statement, finalised on every way out.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }

    // Binding at 1-based positions.
    void bind(int index, const QString& text);
    void bind(int index, const QByteArray& bytes);  // as a blob
    void bind(int index, qint64 value);
    void bind(int index, double value);
    void bindNull(int index);

    // Steps once: SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    bool columnIsNull(int index) const;
    QString columnText(int index) const;
    QByteArray columnBytes(int index) const;
    qint64 columnInt(int index) const;
    double columnDouble(int index) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
};
