#pragma once

struct sqlite3;

// The tables of the library database and the steps between their versions, counted in
// PRAGMA user_version: 0 is a new (empty) file, 1 the first release of the library, 2 adds the
// media library's items, 3 the danmaku sources of each file. Each step runs in the caller's
// transaction, so a killed migration leaves the version before.
class LibrarySchema {
public:
    static constexpr int kCurrentVersion = 3;

    // The version the database holds; -1 when it cannot be read.
    static int version(sqlite3* db);
    // Brings the database from its version up to kCurrentVersion inside one transaction.
    // A database of a later release is left as it is and used: its steps only ever add.
    // False when a step failed (nothing is changed then).
    static bool migrate(sqlite3* db);
};
