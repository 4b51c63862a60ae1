/*
 * Scopes a transaction to an object's lifetime, with only the object that began it ending it.
 */
#include "storage/SqliteTransaction.h"

#include <sqlite3.h>

SqliteTransaction::SqliteTransaction(sqlite3* db) : db_(db) {
    if (!db_) {
        return;
    }
    if (!sqlite3_get_autocommit(db_)) {
        // Joins the transaction already open on this connection.
        active_ = true;
        return;
    }
    owner_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    active_ = owner_;
}

SqliteTransaction::~SqliteTransaction() {
    if (owner_ && !done_) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

bool SqliteTransaction::commit() {
    if (!active_ || done_) {
        return false;
    }
    // Set before COMMIT runs, so a second call gives false and the destructor does not roll back
    // again.
    done_ = true;
    if (!owner_) {
        // For a joined transaction, true does not mean saved yet.
        return true;
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
        return true;
    }
    // A COMMIT refused as busy leaves the transaction open.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}
