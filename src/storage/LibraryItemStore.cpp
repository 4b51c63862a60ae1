/*
 * Reads and writes the library_items table, one row per file, keyed by LibraryStore::keyForUrl.
 * syncFolder and notePlayed create rows, while progress, lengths and the watched and hidden marks
 * only update rows that exist, so a file has to be entered first. Changes made of several
 * statements run in one transaction and return before the commit when a step fails. items() reads
 * everything back, joined with the files table for hash and match.
 */
#include "storage/LibraryItemStore.h"

#include <sqlite3.h>

#include <QSet>
#include <algorithm>

#include "storage/LibraryStore.h"
#include "storage/SqliteStatement.h"
#include "storage/SqliteTransaction.h"

namespace {

// Milliseconds since the epoch, for added_at and played_at; items() turns played_at back into a
// UTC time.
qint64 now() {
    return QDateTime::currentMSecsSinceEpoch();
}

// One fixed encoding for stored urls: syncFolder compares them with folder urls as plain text,
// which works only when both are encoded alike.
QString textOf(const QUrl& url) {
    return url.toString(QUrl::FullyEncoded);
}

// Runs `sql` once per url with the url's key at ?1 and `bind` for the rest.
template <class Bind>
bool runForEach(sqlite3* db, const char* sql, const QList<QUrl>& urls, Bind bind) {
    SqliteTransaction transaction(db);
    SqliteStatement statement(db, sql);
    if (!transaction.active() || !statement.ok()) {
        return false;
    }
    for (const QUrl& url : urls) {
        // SQLite refuses new bindings on a statement that has been stepped until it is reset; on
        // the first pass this does nothing.
        sqlite3_reset(statement.get());
        statement.bind(1, LibraryStore::keyForUrl(url));
        bind(statement);
        // An UPDATE that matches no row also ends in SQLITE_DONE, so a url the library does not
        // know is passed over and the batch still succeeds.
        if (statement.step() != SQLITE_DONE) {
            return false;
        }
    }
    return transaction.commit();
}

}  // namespace

LibraryItemStore::LibraryItemStore(LibraryStore& library) : library_(library) {}

bool LibraryItemStore::syncFolder(const QString& root, const QList<Found>& found,
                                  const QStringList& unreadable) {
    QStringList kept;
    for (const QString& folder : unreadable) {
        kept.append(textOf(QUrl::fromLocalFile(folder + QLatin1Char('/'))));
    }
    return library_.withDatabase([&](sqlite3* db) {
        SqliteTransaction transaction(db);
        // On a known key only url, root, size and modified are replaced, so a rescan keeps
        // added_at, progress and the watched and hidden marks. A row without a root, or under
        // another one, moves to this root.
        SqliteStatement upsert(db,
                               "INSERT INTO library_items (url_key, url, root, size, modified, added_at) "
                               "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT(url_key) DO UPDATE SET "
                               "url = excluded.url, root = excluded.root, size = excluded.size, "
                               "modified = excluded.modified");
        SqliteStatement existing(db, "SELECT url_key, url FROM library_items WHERE root = ?1");
        SqliteStatement remove(db, "DELETE FROM library_items WHERE url_key = ?1");
        if (!transaction.active() || !upsert.ok() || !existing.ok() || !remove.ok()) {
            return false;
        }
        QSet<QString> keys;
        keys.reserve(found.size());
        // Taken once, so all files first seen in one scan share the same added_at.
        const qint64 time = now();
        for (const Found& file : found) {
            const QString key = LibraryStore::keyForUrl(file.url);
            keys.insert(key);
            sqlite3_reset(upsert.get());
            upsert.bind(1, key);
            upsert.bind(2, textOf(file.url));
            upsert.bind(3, root);
            upsert.bind(4, file.size);
            upsert.bind(5, file.modifiedMSecs);
            upsert.bind(6, time);
            if (upsert.step() != SQLITE_DONE) {
                return false;
            }
        }
        existing.bind(1, root);
        // Keys are collected first and deleted after the loop, because SQLite leaves it undefined
        // what a running SELECT returns once its table's rows are deleted.
        QStringList gone;
        while (existing.step() == SQLITE_ROW) {
            const QString key = existing.columnText(0);
            const QString url = existing.columnText(1);
            // A folder that could not be read says nothing about its files, so their rows stay.
            // With rows a, b and c, only a found and c under an unreadable folder, b alone is
            // deleted, along with its progress and marks.
            const bool unseen = std::any_of(kept.begin(), kept.end(),
                                            [&url](const QString& folder) { return url.startsWith(folder); });
            if (!keys.contains(key) && !unseen) {
                gone.append(key);
            }
        }
        for (const QString& key : std::as_const(gone)) {
            sqlite3_reset(remove.get());
            remove.bind(1, key);
            if (remove.step() != SQLITE_DONE) {
                return false;
            }
        }
        return transaction.commit();
    });
}

bool LibraryItemStore::forgetFolder(const QString& root) {
    return library_.withDatabase([&](sqlite3* db) {
        SqliteTransaction transaction(db);
        // Has to run before the delete: played rows lose their root here and so no longer match
        // it. In the other order their progress would be deleted too. A row marked watched by hand
        // but without played_at still goes.
        SqliteStatement keepPlayed(
            db, "UPDATE library_items SET root = NULL WHERE root = ?1 AND played_at IS NOT NULL");
        SqliteStatement remove(db, "DELETE FROM library_items WHERE root = ?1");
        if (!transaction.active() || !keepPlayed.ok() || !remove.ok()) {
            return false;
        }
        keepPlayed.bind(1, root);
        remove.bind(1, root);
        return keepPlayed.step() == SQLITE_DONE && remove.step() == SQLITE_DONE && transaction.commit();
    });
}

// Enters a file opened from outside the scanned folders, with no root. A row that exists is left
// as it is, which still counts as success. played_at stays null until saveProgress sets it.
bool LibraryItemStore::notePlayed(const Found& file) {
    return library_.withDatabase([&](sqlite3* db) {
        SqliteStatement insert(db,
                               "INSERT INTO library_items (url_key, url, size, modified, added_at) "
                               "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT(url_key) DO NOTHING");
        if (!insert.ok()) {
            return false;
        }
        insert.bind(1, LibraryStore::keyForUrl(file.url));
        insert.bind(2, textOf(file.url));
        insert.bind(3, file.size);
        insert.bind(4, file.modifiedMSecs);
        insert.bind(5, now());
        return insert.step() == SQLITE_DONE;
    });
}

bool LibraryItemStore::saveProgress(const QUrl& url, double progress, double lengthSeconds) {
    // Written as a negation so that NaN is refused along with negative values.
    if (!(progress >= 0)) {
        return false;
    }
    return library_.withDatabase([&](sqlite3* db) {
        // The watched mark is only ever raised here: replaying a watched file and stopping at 0.1
        // stores 0.1 and keeps the mark. A length of 0 or less keeps the stored one.
        SqliteStatement update(
            db,
            "UPDATE library_items SET progress = ?2, length = CASE WHEN ?3 > 0 THEN ?3 ELSE length END, "
            "watched = (watched OR ?2 >= ?4), played_at = ?5 WHERE url_key = ?1");
        if (!update.ok()) {
            return false;
        }
        update.bind(1, LibraryStore::keyForUrl(url));
        // A position slightly past the end, such as 1.02, is stored as 1.0.
        update.bind(2, std::min(progress, 1.0));
        update.bind(3, lengthSeconds);
        update.bind(4, kWatchedProgress);
        update.bind(5, now());
        // The change count tells a saved position from a url without a row, for which the UPDATE
        // succeeds but the result is false.
        return update.step() == SQLITE_DONE && sqlite3_changes(db) > 0;
    });
}

bool LibraryItemStore::saveLengths(const QList<std::pair<QUrl, double>>& lengths) {
    return library_.withDatabase([&](sqlite3* db) {
        SqliteTransaction transaction(db);
        // Fills in missing lengths only; one already stored, for instance by saveProgress, is not
        // overwritten.
        SqliteStatement update(db,
                               "UPDATE library_items SET length = ?2 "
                               "WHERE url_key = ?1 AND (length IS NULL OR length <= 0)");
        if (!transaction.active() || !update.ok()) {
            return false;
        }
        for (const auto& [url, seconds] : lengths) {
            // Zero, negative and NaN lengths are skipped without failing the rest of the batch.
            if (!(seconds > 0)) {
                continue;
            }
            sqlite3_reset(update.get());
            update.bind(1, LibraryStore::keyForUrl(url));
            update.bind(2, seconds);
            if (update.step() != SQLITE_DONE) {
                return false;
            }
        }
        return transaction.commit();
    });
}

bool LibraryItemStore::setWatched(const QList<QUrl>& urls, bool watched) {
    // Unwatched starts again from the beginning: a position near the end would read as watched.
    return library_.withDatabase([&](sqlite3* db) {
        // Neither statement touches played_at, so a file set back to unwatched still counts as
        // played in forgetFolder.
        return runForEach(db,
                          watched
                              ? "UPDATE library_items SET watched = 1 WHERE url_key = ?1"
                              : "UPDATE library_items SET watched = 0, progress = NULL WHERE url_key = ?1",
                          urls, [](SqliteStatement&) {});
    });
}

bool LibraryItemStore::setHidden(const QList<QUrl>& urls, bool hidden) {
    return library_.withDatabase([&](sqlite3* db) {
        // The row stays and items() still returns it with its flag, so leaving hidden files out is
        // up to the caller.
        return runForEach(db, "UPDATE library_items SET hidden = ?2 WHERE url_key = ?1", urls,
                          [hidden](SqliteStatement& s) { s.bind(2, qint64(hidden ? 1 : 0)); });
    });
}

QList<LibraryItemStore::Item> LibraryItemStore::items() {
    QList<Item> items;
    library_.withDatabase([&](sqlite3* db) {
        // The left join keeps items that have no files row; their hash and match stay empty.
        // COALESCE puts the stored choice before the automatic match.
        SqliteStatement read(
            db,
            "SELECT i.url_key, i.url, i.root, i.size, i.modified, i.progress, i.length, i.watched, "
            "i.played_at, i.hidden, f.hash, COALESCE(f.choice, f.auto_match) "
            "FROM library_items AS i LEFT JOIN files AS f ON f.url_key = i.url_key");
        while (read.ok() && read.step() == SQLITE_ROW) {
            Item item;
            item.urlKey = read.columnText(0);
            item.url = QUrl(read.columnText(1), QUrl::StrictMode);
            item.root = read.columnIsNull(2) ? QString() : read.columnText(2);
            item.size = read.columnInt(3);
            item.modifiedMSecs = read.columnInt(4);
            // Null means no position is stored, as after setWatched(false), and is kept apart from
            // a stored 0.
            if (!read.columnIsNull(5)) {
                item.progress = read.columnDouble(5);
            }
            // An unknown length reads as 0, which saveLengths also treats as missing.
            item.length = read.columnIsNull(6) ? 0 : read.columnDouble(6);
            item.watched = read.columnInt(7) != 0;
            if (!read.columnIsNull(8)) {
                item.playedAt = QDateTime::fromMSecsSinceEpoch(read.columnInt(8), Qt::UTC);
            }
            item.hidden = read.columnInt(9) != 0;
            item.hash = read.columnIsNull(10) ? QString() : read.columnText(10);
            if (!read.columnIsNull(11)) {
                // The parse message is dropped; the item is appended whatever the stored match
                // holds.
                QString ignored;
                item.match = MatchChoice::fromJson(read.columnBytes(11), &ignored);
            }
            items.append(std::move(item));
        }
        return true;
    });
    return items;
}
