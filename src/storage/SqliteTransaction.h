#pragma once

struct sqlite3;

// One write transaction, BEGIN IMMEDIATE so that two players never both read and then both
// try to write. Inside another one it joins it: the outermost commits or rolls back the lot.
// Rolled back unless commit() was called and succeeded.
class SqliteTransaction {
public:
    explicit SqliteTransaction(sqlite3* db);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    bool active() const { return active_; }
    bool commit();

private:
    sqlite3* db_;
    bool owner_ = false;
    bool active_ = false;
    bool done_ = false;
};
