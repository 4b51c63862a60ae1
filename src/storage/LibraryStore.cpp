/*
 * Keeps what the player knows of its files in SQLite and finds it again by address key or by
 * content hash. A row of `files` can begin from either side: storeHash and recordAutomaticMatch
 * begin it from an address, setChoice from a hash alone, and storeHash later gives such a keyless
 * row its address. Writes that may create a `files` row try an UPDATE first and go on to an INSERT
 * when no row changed, all in one transaction. Methods hold Impl's recursive mutex while they use
 * the connection. A match should be recorded after the hash, because storeHash drops one made
 * under another hash or none.
 */
#include "storage/LibraryStore.h"

#include <sqlite3.h>

#include <QDir>
#include <QMutex>
#include <QMutexLocker>

#include "storage/LibrarySchema.h"
#include "storage/SqliteFile.h"
#include "storage/SqliteStatement.h"
#include "storage/SqliteTransaction.h"
#include "storage/Store.h"
#include "support/TvlCategory.h"

namespace {

qint64 now() {
    return QDateTime::currentMSecsSinceEpoch();
}

void bindOptional(SqliteStatement& statement, int index, std::optional<qint64> value) {
    if (value) {
        statement.bind(index, *value);
    } else {
        statement.bindNull(index);
    }
}

// An empty address is bound as NULL, not as empty text, so that COALESCE(?2, url) in storeHash
// keeps the address the row already has.
void bindUrl(SqliteStatement& statement, int index, const QUrl& url) {
    if (url.isEmpty()) {
        statement.bindNull(index);
    } else {
        statement.bind(index, url.toString(QUrl::FullyEncoded));
    }
}

// Drops the reason for a failure: JSON that cannot be read counts as no match at all.
std::optional<MatchChoice> choiceFrom(const QByteArray& json) {
    QString ignored;
    return MatchChoice::fromJson(json, &ignored);
}

// Gives nothing for playing without danmaku, so the episode column becomes NULL rather than 0 and
// cannot be taken for an episode id.
std::optional<qint64> episodeOf(const MatchChoice& choice) {
    return choice.isEpisode() ? std::optional<qint64>(choice.episodeId) : std::nullopt;
}

}  // namespace

struct LibraryStore::Impl {
    explicit Impl(const QString& path) : file(QStringLiteral("LibraryStore"), path) {}

    // Recursive because inTransaction and withDatabase hold it while their body runs, and that
    // body may call other methods of this library on the same thread. A plain mutex would deadlock
    // there.
    QRecursiveMutex mutex;
    SqliteFile file;

    sqlite3* db() const { return file.handle(); }

    // Leaves the handle closed when the path is empty, the file cannot be opened or the migration
    // fails. The library then stays unavailable until reopen() succeeds; the player itself goes
    // on.
    void open() {
        if (file.path().isEmpty()) {
            return;
        }
        if (!file.open()) {
            file.diagnostic(QStringLiteral("cannot open %1 (%2); nothing is remembered this run")
                                .arg(QDir::toNativeSeparators(file.path()), file.lastError()));
            return;
        }
        if (!LibrarySchema::migrate(db())) {
            // The message is built before the close, since sqlite3_errmsg reads it from the
            // connection.
            file.diagnostic(
                QStringLiteral("cannot bring %1 to version %2 (%3); nothing is remembered this run")
                    .arg(QDir::toNativeSeparators(file.path()))
                    .arg(LibrarySchema::kCurrentVersion)
                    .arg(QString::fromUtf8(sqlite3_errmsg(db()))));
            file.close();
        }
    }

    // Runs a write statement made by `prepare`; gives the rows it changed, or -1 on failure.
    template <class Bind>
    int run(const char* sql, Bind bind) {
        // The three results steer the callers: above 0 means done, 0 means no row matched and the
        // next statement may be tried, and -1 means failure, which passes neither the `== 0` nor
        // the `> 0` test and so ends in false without a commit.
        SqliteStatement statement(db(), sql);
        if (!statement.ok()) {
            return -1;
        }
        bind(statement);
        if (statement.step() != SQLITE_DONE) {
            return -1;
        }
        return sqlite3_changes(db());
    }

    // Moves what belongs to the file's old content (its choice) to a row of its own before
    // the file takes a new hash, so the choice stays with the content it was made for.
    bool keepChoiceOfOldContent(const QString& urlKey, const QString& hash) {
        // Copies the choice only if the hash really changes and no other row already holds a
        // choice for the old content. Say key K has hash A and a choice, and B comes in: a row
        // without a key is added with A and the choice, and K is then free to take B. IS NOT
        // compares NULL as a value, so such keyless rows count as other rows. Nothing to copy
        // gives 0, which is success too.
        return run("INSERT INTO files (hash, choice, choice_episode_id, choice_source, chosen_at) "
                   "SELECT hash, choice, choice_episode_id, choice_source, chosen_at FROM files "
                   "WHERE url_key = ?1 AND hash IS NOT NULL AND hash <> ?2 AND choice IS NOT NULL "
                   "AND NOT EXISTS (SELECT 1 FROM files AS other WHERE other.hash = files.hash "
                   "AND other.url_key IS NOT ?1 AND other.choice IS NOT NULL)",
                   [&](SqliteStatement& s) {
                       s.bind(1, urlKey);
                       s.bind(2, hash);
                   }) >= 0;
    }
};

QString LibraryStore::fileName() {
    return QStringLiteral("library.db");
}

// The key depends on the exact encoded text, so the same file under two spellings of its address
// has two keys. If no md5 can be made the key is empty, and the writes that take an address or a
// key refuse it.
QString LibraryStore::keyForUrl(const QUrl& url) {
    return TvlCategory::md5String(url.toString(QUrl::FullyEncoded)).value_or(QString());
}

// An empty directory gives an empty path rather than "/library.db", and open() then leaves the
// library without a database.
LibraryStore::LibraryStore(const QString& directory)
    : impl_(std::make_unique<Impl>(directory.isEmpty() ? QString()
                                                       : directory + QLatin1Char('/') + fileName())) {
    impl_->open();
}

LibraryStore::~LibraryStore() = default;

bool LibraryStore::available() const {
    QMutexLocker lock(&impl_->mutex);
    return impl_->db() != nullptr;
}

QString LibraryStore::path() const {
    return impl_->file.path();
}

void LibraryStore::reopen() {
    // One lock covers both the close and the open, so another thread waits instead of finding the
    // library closed in between.
    QMutexLocker lock(&impl_->mutex);
    impl_->file.close();
    impl_->open();
}

bool LibraryStore::inTransaction(const std::function<bool()>& body) {
    QMutexLocker lock(&impl_->mutex);
    SqliteTransaction transaction(impl_->db());
    // The order matters: the body runs only in an active transaction, and the commit is reached
    // only when the body gives true.
    return transaction.active() && body() && transaction.commit();
}

bool LibraryStore::withDatabase(const std::function<bool(sqlite3*)>& body) {
    // Only the lock is taken here, no transaction; a body with several writes that belong together
    // has to open its own.
    QMutexLocker lock(&impl_->mutex);
    return impl_->db() != nullptr && body(impl_->db());
}

std::optional<LibraryStore::HashRecord> LibraryStore::hashRecord(const QString& urlKey) {
    QMutexLocker lock(&impl_->mutex);
    SqliteStatement read(impl_->db(), "SELECT hash, size, modified, tag FROM files WHERE url_key = ?1");
    if (!read.ok()) {
        return std::nullopt;
    }
    read.bind(1, urlKey);
    // A row can exist without a hash, when only a match was recorded for the address. It counts as
    // absent here.
    if (read.step() != SQLITE_ROW || read.columnIsNull(0)) {
        return std::nullopt;
    }
    HashRecord record{read.columnText(0), std::nullopt};
    // A stamp needs both size and time; with one of them missing the hash is returned without a
    // stamp. The tag is optional and reads as empty text when NULL, the reverse of how storeHash
    // writes it.
    if (!read.columnIsNull(1) && !read.columnIsNull(2)) {
        record.stamp = SourceStamp{read.columnInt(1), read.columnInt(2),
                                   read.columnIsNull(3) ? QString() : read.columnText(3)};
    }
    return record;
}

bool LibraryStore::storeHash(const QString& urlKey, const QUrl& url, const QString& hash,
                             const std::optional<SourceStamp>& stamp) {
    if (urlKey.isEmpty()) {
        return false;
    }
    QMutexLocker lock(&impl_->mutex);
    SqliteTransaction transaction(impl_->db());
    // Must come before the UPDATE below, which clears the choice and overwrites the old hash that
    // this copy reads.
    if (!transaction.active() || !impl_->keepChoiceOfOldContent(urlKey, hash)) {
        return false;
    }
    // One binder serves all three statements, so ?1 to ?6 have to mean the same in each of them.
    const auto bindAll = [&](SqliteStatement& s) {
        s.bind(1, urlKey);
        bindUrl(s, 2, url);
        s.bind(3, hash);
        bindOptional(s, 4, stamp ? std::optional<qint64>(stamp->size) : std::nullopt);
        bindOptional(s, 5, stamp ? std::optional<qint64>(stamp->modifiedMSecs) : std::nullopt);
        if (stamp && !stamp->tag.isEmpty()) {
            s.bind(6, stamp->tag);
        } else {
            s.bindNull(6);
        }
    };
    // A new hash is new content: what was matched or chosen for the old one no longer holds.
    int changed = impl_->run(
        "UPDATE files SET url = COALESCE(?2, url), size = ?4, modified = ?5, tag = ?6, "
        "auto_match = CASE WHEN hash IS ?3 THEN auto_match END, "
        "auto_episode_id = CASE WHEN hash IS ?3 THEN auto_episode_id END, "
        "auto_matched_at = CASE WHEN hash IS ?3 THEN auto_matched_at END, "
        "choice = CASE WHEN hash IS ?3 THEN choice END, "
        "choice_episode_id = CASE WHEN hash IS ?3 THEN choice_episode_id END, "
        "choice_source = CASE WHEN hash IS ?3 THEN choice_source END, "
        "chosen_at = CASE WHEN hash IS ?3 THEN chosen_at END, "
        "hash = ?3 WHERE url_key = ?1",
        bindAll);
    // In the UPDATE above, the CASE tests see the row as it was before, even though the same
    // statement sets hash. IS also handles a NULL hash: it differs from any real one, so a match
    // on a row not yet hashed is cleared.
    if (changed == 0) {
        // A file known so far only by its content (a choice brought from the old store) gets
        // its address.
        changed = impl_->run(
            "UPDATE files SET url_key = ?1, url = ?2, size = ?4, modified = ?5, tag = ?6 WHERE id = "
            "(SELECT id FROM files WHERE hash = ?3 AND url_key IS NULL LIMIT 1)",
            bindAll);
    }
    // Neither the key nor a keyless row with this content exists, so the file is new. A choice
    // held by another file with the same hash is not copied, as choiceBytes finds it by hash
    // anyway.
    if (changed == 0) {
        changed = impl_->run(
            "INSERT INTO files (url_key, url, hash, size, modified, tag) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
            bindAll);
    }
    return changed > 0 && transaction.commit();
}

// Replaces the service's match and leaves the user's choice and the hash alone. For an unknown
// address it adds a row without a hash.
bool LibraryStore::recordAutomaticMatch(const QUrl& url, const MatchChoice& match) {
    const QString urlKey = keyForUrl(url);
    if (urlKey.isEmpty()) {
        return false;
    }
    QMutexLocker lock(&impl_->mutex);
    SqliteTransaction transaction(impl_->db());
    const auto bindAll = [&](SqliteStatement& s) {
        s.bind(1, urlKey);
        bindUrl(s, 2, url);
        s.bind(3, match.toJson());
        bindOptional(s, 4, episodeOf(match));
        s.bind(5, now());
    };
    int changed = impl_->run(
        "UPDATE files SET url = ?2, auto_match = ?3, auto_episode_id = ?4, auto_matched_at = ?5 "
        "WHERE url_key = ?1",
        bindAll);
    if (changed == 0) {
        changed = impl_->run(
            "INSERT INTO files (url_key, url, auto_match, auto_episode_id, auto_matched_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5)",
            bindAll);
    }
    return changed > 0 && transaction.commit();
}

std::optional<MatchChoice> LibraryStore::automaticMatch(const QUrl& url) {
    QMutexLocker lock(&impl_->mutex);
    SqliteStatement read(impl_->db(),
                         "SELECT auto_match FROM files WHERE url_key = ?1 AND auto_match IS NOT NULL");
    if (!read.ok()) {
        return std::nullopt;
    }
    read.bind(1, keyForUrl(url));
    return read.step() == SQLITE_ROW ? choiceFrom(read.columnBytes(0)) : std::nullopt;
}

std::optional<QByteArray> LibraryStore::choiceBytes(const QString& hash) {
    QMutexLocker lock(&impl_->mutex);
    // Several rows can share a hash, and their choices may differ in age; the latest one decides.
    SqliteStatement read(impl_->db(),
                         "SELECT choice FROM files WHERE hash = ?1 AND choice IS NOT NULL "
                         "ORDER BY chosen_at DESC LIMIT 1");
    if (!read.ok()) {
        return std::nullopt;
    }
    read.bind(1, hash);
    return read.step() == SQLITE_ROW ? std::optional<QByteArray>(read.columnBytes(0)) : std::nullopt;
}

// Writes to all rows with the hash, or adds one row without an address when there is none, so a
// choice can be kept before its file is known by address.
bool LibraryStore::setChoice(const QString& hash, const QByteArray& json, std::optional<qint64> episodeId,
                             const QString& source) {
    if (hash.isEmpty()) {
        return false;
    }
    QMutexLocker lock(&impl_->mutex);
    SqliteTransaction transaction(impl_->db());
    const auto bindAll = [&](SqliteStatement& s) {
        s.bind(1, hash);
        s.bind(2, json);
        bindOptional(s, 3, episodeId);
        s.bind(4, source);
        s.bind(5, now());
    };
    // Every file with this content shares the choice.
    int changed = impl_->run(
        "UPDATE files SET choice = ?2, choice_episode_id = ?3, choice_source = ?4, chosen_at = ?5 "
        "WHERE hash = ?1",
        bindAll);
    if (changed == 0) {
        changed = impl_->run(
            "INSERT INTO files (hash, choice, choice_episode_id, choice_source, chosen_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5)",
            bindAll);
    }
    return changed > 0 && transaction.commit();
}

bool LibraryStore::clearChoice(const QString& hash) {
    QMutexLocker lock(&impl_->mutex);
    // A single statement is atomic by itself and needs no explicit transaction. The row stays with
    // its other columns, and a hash with no row is also a success.
    return impl_->run(
               "UPDATE files SET choice = NULL, choice_episode_id = NULL, choice_source = NULL, "
               "chosen_at = NULL WHERE hash = ?1",
               [&](SqliteStatement& s) { s.bind(1, hash); }) >= 0;
}

QHash<QString, double> LibraryStore::watchPositions() {
    QMutexLocker lock(&impl_->mutex);
    QHash<QString, double> positions;
    SqliteStatement read(impl_->db(), "SELECT episode_key, position FROM watch_positions");
    while (read.ok() && read.step() == SQLITE_ROW) {
        positions.insert(read.columnText(0), read.columnDouble(1));
    }
    return positions;
}

bool LibraryStore::saveWatchPosition(const QString& episodeKey, double position) {
    QMutexLocker lock(&impl_->mutex);
    SqliteTransaction transaction(impl_->db());
    // Taken once, so the position and its copies in `files` carry the same time.
    const qint64 time = now();
    const auto bindAll = [&](SqliteStatement& s) {
        s.bind(1, episodeKey);
        s.bind(2, position);
        s.bind(3, time);
    };
    // The episode's own row is inserted or overwritten, then copied to the files of that episode.
    // The user's episode goes before the automatic one: with choice 7 and match 5, key "7" reaches
    // the file and "5" does not. The cast is there because the key is text and the ids are
    // integers. No matching file is fine, as the position is kept by episode.
    if (impl_->run("INSERT INTO watch_positions (episode_key, position, saved_at) VALUES (?1, ?2, ?3) "
                   "ON CONFLICT(episode_key) DO UPDATE SET position = excluded.position, "
                   "saved_at = excluded.saved_at",
                   bindAll) < 0 ||
        impl_->run("UPDATE files SET watch_position = ?2, watched_at = ?3 "
                   "WHERE CAST(COALESCE(choice_episode_id, auto_episode_id) AS TEXT) = ?1",
                   bindAll) < 0) {
        return false;
    }
    return transaction.commit();
}

bool LibraryStore::removeWatchPosition(const QString& episodeKey) {
    QMutexLocker lock(&impl_->mutex);
    SqliteTransaction transaction(impl_->db());
    const auto bindKey = [&](SqliteStatement& s) { s.bind(1, episodeKey); };
    // Finds the files by the same expression as saveWatchPosition; the two must change together.
    // Clearing watched_at also takes those files out of watchedFiles.
    if (impl_->run("DELETE FROM watch_positions WHERE episode_key = ?1", bindKey) < 0 ||
        impl_->run("UPDATE files SET watch_position = NULL, watched_at = NULL "
                   "WHERE CAST(COALESCE(choice_episode_id, auto_episode_id) AS TEXT) = ?1",
                   bindKey) < 0) {
        return false;
    }
    return transaction.commit();
}

QList<LibraryStore::WatchedFile> LibraryStore::watchedFiles() {
    QMutexLocker lock(&impl_->mutex);
    QList<WatchedFile> files;
    // The id settles the order of files saved at the same moment, which is usual for several files
    // of one episode. COALESCE looks only for NULL, so a stored choice that cannot be read leaves
    // the match empty and does not fall back to the automatic one.
    SqliteStatement read(impl_->db(),
                         "SELECT url, hash, COALESCE(choice, auto_match), watch_position, watched_at "
                         "FROM files WHERE watched_at IS NOT NULL ORDER BY watched_at DESC, id");
    while (read.ok() && read.step() == SQLITE_ROW) {
        WatchedFile file;
        if (!read.columnIsNull(0)) {
            file.url = QUrl(read.columnText(0), QUrl::StrictMode);
        }
        file.hash = read.columnText(1);
        if (!read.columnIsNull(2)) {
            file.match = choiceFrom(read.columnBytes(2));
        }
        file.position = read.columnDouble(3);
        file.watchedAt = QDateTime::fromMSecsSinceEpoch(read.columnInt(4), Qt::UTC);
        files.append(file);
    }
    return files;
}

namespace {

// The folder's address, ending in "/": what the files of one folder share.
QString folderOf(const QUrl& url) {
    // Query and fragment go as well, or two files of one folder could get different values:
    // "/a/b/01.mkv?x=1" becomes "/a/b/". Saving and looking up both use this form, because the SQL
    // compares it as exact text.
    return url.adjusted(QUrl::RemoveFilename | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString(QUrl::FullyEncoded);
}

}  // namespace

bool LibraryStore::saveDanmakuSources(const QUrl& url, const QByteArray& json) {
    const QString urlKey = keyForUrl(url);
    if (urlKey.isEmpty() || url.isEmpty()) {
        return false;
    }
    QMutexLocker lock(&impl_->mutex);
    SqliteTransaction transaction(impl_->db());
    // Saving again replaces the row and renews saved_at, which moves the file to the front for
    // danmakuSourcesBeside.
    const int changed = impl_->run(
        "INSERT INTO danmaku_sources (url_key, url, folder, sources, saved_at) VALUES (?1, ?2, ?3, ?4, ?5) "
        "ON CONFLICT(url_key) DO UPDATE SET url = ?2, folder = ?3, sources = ?4, saved_at = ?5",
        [&](SqliteStatement& s) {
            s.bind(1, urlKey);
            s.bind(2, url.toString(QUrl::FullyEncoded));
            s.bind(3, folderOf(url));
            // Kept as text, so the bytes have to be UTF-8 to come back unchanged.
            s.bind(4, QString::fromUtf8(json));
            s.bind(5, now());
        });
    return changed > 0 && transaction.commit();
}

std::optional<QByteArray> LibraryStore::danmakuSources(const QUrl& url) {
    QMutexLocker lock(&impl_->mutex);
    SqliteStatement read(impl_->db(), "SELECT sources FROM danmaku_sources WHERE url_key = ?1");
    if (!read.ok()) {
        return std::nullopt;
    }
    read.bind(1, keyForUrl(url));
    return read.step() == SQLITE_ROW ? std::optional<QByteArray>(read.columnText(0).toUtf8()) : std::nullopt;
}

QList<LibraryStore::KeptSources> LibraryStore::danmakuSourcesBeside(const QUrl& url) {
    QMutexLocker lock(&impl_->mutex);
    QList<KeptSources> kept;
    // The file itself is left out by its key. Equal times are ordered by rowid, the later inserted
    // row first, and the limit bounds the work in a folder with very many files.
    SqliteStatement read(impl_->db(),
                         "SELECT url, sources FROM danmaku_sources WHERE folder = ?1 AND url_key <> ?2 "
                         "ORDER BY saved_at DESC, rowid DESC LIMIT 200");
    if (!read.ok()) {
        return kept;
    }
    read.bind(1, folderOf(url));
    read.bind(2, keyForUrl(url));
    while (read.step() == SQLITE_ROW) {
        kept.append({QUrl(read.columnText(0)), read.columnText(1).toUtf8()});
    }
    return kept;
}
