#include "storage/LibrarySchema.h"

#include <sqlite3.h>

#include <QByteArray>

#include "storage/SqliteStatement.h"
#include "storage/SqliteTransaction.h"

namespace {

// Version 0 → 1. One row per file the player has seen. A file first known only by the hash
// of its address (the old hash cache kept no addresses) or by its content hash (a choice
// from the old store) has the other columns empty until it is opened again.
const char* const kVersion1 =
    "CREATE TABLE files ("
    " id INTEGER PRIMARY KEY,"
    " url_key TEXT UNIQUE,"  // md5 of the address: the old cache's key, the lookup key
    " url TEXT,"             // the address, once the file was opened by this release
    " size INTEGER,"         // the file's stamp when it was hashed
    " modified INTEGER,"     // ms since the epoch
    " tag TEXT,"             // the source's entity tag, for a source that names one
    " hash TEXT,"
    " auto_match BLOB,"  // the service's match, a MatchChoice in JSON
    " auto_episode_id INTEGER,"
    " auto_matched_at INTEGER,"
    " choice BLOB,"  // the user's MatchChoice in JSON, kept as it came
    " choice_episode_id INTEGER,"
    " choice_source TEXT,"  // user, imported
    " chosen_at INTEGER,"
    " watch_position REAL,"  // fraction of the length, as the resume prompt keeps it
    " watched_at INTEGER,"
    " danmaku_offset REAL,"  // per-file danmaku settings: none yet
    " danmaku_settings TEXT);"
    "CREATE INDEX files_by_hash ON files(hash);"
    // Watch positions are kept by episode, as the player resumes them: a re-encoded file of
    // the same episode resumes too. The files of an episode carry a copy of their own.
    "CREATE TABLE watch_positions ("
    " episode_key TEXT PRIMARY KEY NOT NULL,"
    " position REAL NOT NULL,"
    " saved_at INTEGER NOT NULL);";

// Version 1 → 2. The media library: the files found in the user's library folders, and the
// files played from elsewhere, with what the library shows of them. The match and the hash
// stay in `files` (joined by url_key); this table holds what only the library needs. A file
// the user removes from the library keeps its row, hidden, so a rescan does not bring it back.
const char* const kVersion2 =
    "CREATE TABLE library_items ("
    " url_key TEXT PRIMARY KEY NOT NULL,"  // as in files
    " url TEXT NOT NULL,"
    " root TEXT,"  // the library folder it was found in; NULL for a file played from elsewhere
    " size INTEGER,"
    " modified INTEGER,"  // ms since the epoch
    " progress REAL,"     // fraction of the length the user reached, NULL before any play
    " length REAL,"       // seconds, once known
    " watched INTEGER NOT NULL DEFAULT 0,"
    " played_at INTEGER,"
    " hidden INTEGER NOT NULL DEFAULT 0,"
    " added_at INTEGER NOT NULL);"
    "CREATE INDEX library_items_by_root ON library_items(root);";

// Version 2 → 3. The danmaku sources of a file as the user left them (which, switched on or
// off, at which offsets), by the file's key; the folder lets the next episode of a release find
// the offsets of the one before.
const char* const kVersion3 =
    "CREATE TABLE danmaku_sources ("
    " url_key TEXT PRIMARY KEY NOT NULL,"
    " url TEXT NOT NULL,"
    " folder TEXT NOT NULL,"   // the address of the file's folder, ending in "/"
    " sources TEXT NOT NULL,"  // JSON list, as the session gives it
    " saved_at INTEGER NOT NULL);"
    "CREATE INDEX danmaku_sources_by_folder ON danmaku_sources(folder, saved_at);";

struct Step {
    int to;
    const char* sql;
};

const Step kSteps[] = {
    {1, kVersion1},
    {2, kVersion2},
    {3, kVersion3},
};

}  // namespace

int LibrarySchema::version(sqlite3* db) {
    SqliteStatement read(db, "PRAGMA user_version");
    if (!read.ok() || read.step() != SQLITE_ROW) {
        return -1;
    }
    return static_cast<int>(read.columnInt(0));
}

bool LibrarySchema::migrate(sqlite3* db) {
    SqliteTransaction transaction(db);
    if (!transaction.active()) {
        return false;
    }
    // Read inside the transaction: another player may have migrated meanwhile.
    const int from = version(db);
    if (from < 0) {
        return false;
    }
    if (from >= kCurrentVersion) {
        return true;
    }
    for (const Step& step : kSteps) {
        if (step.to <= from) {
            continue;
        }
        if (sqlite3_exec(db, step.sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            return false;
        }
        const QByteArray setVersion = "PRAGMA user_version = " + QByteArray::number(step.to);
        if (sqlite3_exec(db, setVersion.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            return false;
        }
    }
    return transaction.commit();
}
