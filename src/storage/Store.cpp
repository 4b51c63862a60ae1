#include "storage/Store.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <array>
#include <atomic>
#include <cstdio>

#include "storage/CorruptFile.h"
#include "storage/SqliteFile.h"
#include "support/Diagnostic.h"
#include "support/LogCategories.h"

namespace {

const QString kFileName = QStringLiteral("store.db");
constexpr int kBusyTimeoutMs = 5000;
// How long after the last change of the files another writer's commit surely counts.
constexpr int kSettleMs = 250;

// How each value is kept: the kind names the type it was written with, so a float stays a
// float and a stored 0 or "" is told apart from a missing key.
const char* const kKindDouble = "double";
const char* const kKindFloat = "float";
const char* const kKindInt = "int";
const char* const kKindBool = "bool";
const char* const kKindText = "text";
const char* const kKindBlob = "blob";

enum Statement { kSelect, kUpsert, kContains, kDelete, kDataVersion, kStatementCount };

const std::array<const char*, kStatementCount> kStatementSql = {
    "SELECT kind, value FROM store_values WHERE key = ?1",
    "INSERT INTO store_values (key, kind, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
    "SELECT 1 FROM store_values WHERE key = ?1",
    "DELETE FROM store_values WHERE key = ?1",
    // Changes only when another connection commits: what tells this store's readers that
    // someone else wrote.
    "PRAGMA data_version",
};

void diagnostic(const QString& line) {
    writeDiagnostic(lcStorage(), line);
}

bool isCorruption(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Resets and clears a cached statement on every way out of an operation.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~StatementUse() {
        if (stmt_) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_;
};

}  // namespace

struct Store::Impl {
    QString directory;
    QString path;
    sqlite3* db = nullptr;
    std::array<sqlite3_stmt*, kStatementCount> statements{};
    std::atomic<quint64> reads{0};
    QFileSystemWatcher* watcher = nullptr;  // a child of the store, once it follows other writers
    std::optional<qint64> dataVersion;      // as last seen

    ~Impl() { close(); }

    void close() {
        for (sqlite3_stmt*& stmt : statements) {
            sqlite3_finalize(stmt);
            stmt = nullptr;
        }
        if (db) {
            sqlite3_close_v2(db);
            db = nullptr;
        }
    }

    // Opens the database and makes sure it is one: gives SQLITE_OK, a corruption code when the
    // file is not a sound database, or another error code when it cannot be used at all.
    int openAndCheck() {
        const QByteArray nativePath = QFile::encodeName(path);
        int rc =
            sqlite3_open_v2(nativePath.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            return rc;
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        rc = exec("PRAGMA journal_mode = WAL");
        if (rc != SQLITE_OK) {
            return rc;
        }
        rc = SqliteFile::quickCheck(db);
        if (rc != SQLITE_OK) {
            return rc;
        }
        rc = exec(
            "CREATE TABLE IF NOT EXISTS store_values ("
            "key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value)");
        if (rc != SQLITE_OK) {
            return rc;
        }
        for (int i = 0; i < kStatementCount; ++i) {
            rc = sqlite3_prepare_v3(db, kStatementSql[i], -1, SQLITE_PREPARE_PERSISTENT, &statements[i],
                                    nullptr);
            if (rc != SQLITE_OK) {
                return rc;
            }
        }
        return SQLITE_OK;
    }

    int exec(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            do {
                rc = sqlite3_step(stmt);
            } while (rc == SQLITE_ROW);
            rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
        }
        sqlite3_finalize(stmt);
        return rc;
    }

    void open() {
        if (directory.isEmpty() || !QDir().mkpath(directory)) {
            return;
        }
        int rc = openAndCheck();
        if (rc == SQLITE_OK) {
            return;
        }
        close();
        if (!isCorruption(rc)) {
            return;
        }
        // Another player may have replaced the file in the meantime: look once more before
        // moving anything.
        rc = openAndCheck();
        if (rc == SQLITE_OK) {
            return;
        }
        close();
        if (!isCorruption(rc)) {
            return;
        }
        const QString aside = moveAside();
        if (aside.isEmpty()) {
            diagnostic(QStringLiteral("Store: %1 is not a usable database and could not be moved aside; "
                                      "running on defaults")
                           .arg(QDir::toNativeSeparators(path)));
            return;
        }
        diagnostic(
            QStringLiteral("Store: %1 is not a usable database; moved it to %2 and started a fresh store")
                .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(aside)));
        if (openAndCheck() != SQLITE_OK) {
            close();
        }
    }

    // Keeps the damaged file (and its journal) under a name of its own; gives that name, or the
    // empty text when the file could not be moved.
    QString moveAside() {
        const QString target = CorruptFile::moveAside(path, {QStringLiteral("-wal")});
        if (!target.isEmpty()) {
            // The shared-memory index holds no data of its own and is rebuilt by SQLite.
            QFile::remove(path + "-shm");
        }
        return target;
    }

    sqlite3_stmt* statement(Statement which) const { return db ? statements[which] : nullptr; }

    static void bindKey(sqlite3_stmt* stmt, const QString& key) {
        const QByteArray utf8 = key.toUtf8();
        sqlite3_bind_text(stmt, 1, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }

    template <class Bind>
    bool write(const QString& key, const char* kind, Bind bindValue) {
        StatementUse use(statement(kUpsert));
        if (!use.get()) {
            return false;
        }
        bindKey(use.get(), key);
        sqlite3_bind_text(use.get(), 2, kind, -1, SQLITE_STATIC);
        if (bindValue(use.get(), 3) != SQLITE_OK) {
            return false;
        }
        return sqlite3_step(use.get()) == SQLITE_DONE;
    }

    // Reads the key's value when it was written as `kind` and holds the column type expected of it.
    template <class T, class Read>
    std::optional<T> read(const QString& key, const char* kind, int columnType, Read readValue) {
        StatementUse use(statement(kSelect));
        if (!use.get()) {
            return std::nullopt;
        }
        reads.fetch_add(1, std::memory_order_relaxed);
        bindKey(use.get(), key);
        if (sqlite3_step(use.get()) != SQLITE_ROW) {
            return std::nullopt;
        }
        const auto* storedKind = reinterpret_cast<const char*>(sqlite3_column_text(use.get(), 0));
        if (!storedKind || qstrcmp(storedKind, kind) != 0 ||
            sqlite3_column_type(use.get(), 1) != columnType) {
            return std::nullopt;
        }
        return readValue(use.get(), 1);
    }

    std::optional<qint64> currentDataVersion() {
        StatementUse use(statement(kDataVersion));
        if (!use.get() || sqlite3_step(use.get()) != SQLITE_ROW) {
            return std::nullopt;
        }
        return sqlite3_column_int64(use.get(), 0);
    }
};

QString Store::defaultDirectory() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty()) {
        return {};
    }
    return base + QLatin1Char('/') + directoryName();
}

QString Store::directoryName() {
    return QStringLiteral("store");
}

Store::Store(const QString& directory) : impl_(std::make_unique<Impl>()) {
    impl_->directory = directory;
    impl_->path = directory + QLatin1Char('/') + kFileName;
    impl_->open();
    impl_->dataVersion = impl_->currentDataVersion();
    // The shared store may be made first on a worker thread, whose event loop never runs: what
    // it follows is looked at from the GUI thread's.
    if (QCoreApplication* app = QCoreApplication::instance(); app && thread() != app->thread()) {
        moveToThread(app->thread());
    }
}

Store::~Store() = default;

void Store::reopen() {
    impl_->close();
    impl_->open();
    impl_->dataVersion = impl_->currentDataVersion();
    if (impl_->watcher) {
        followFiles();
    }
    emit changedElsewhere();
}

quint64 Store::readCount() const {
    return impl_->reads.load(std::memory_order_relaxed);
}

void Store::watchOtherWriters() {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, &Store::watchOtherWriters, Qt::QueuedConnection);
        return;
    }
    if (impl_->watcher) {
        return;
    }
    impl_->watcher = new QFileSystemWatcher(this);
    // A writer appends its commit to the journal first and then publishes it in the shared-memory
    // index, which no file event reports: a look right at the event can come before the commit
    // counts, so another look follows once the writes have settled.
    auto* settled = new QTimer(this);
    settled->setSingleShot(true);
    settled->setInterval(kSettleMs);
    connect(settled, &QTimer::timeout, this, &Store::checkOtherWriters);
    const auto changed = [this, settled] {
        followFiles();
        checkOtherWriters();
        settled->start();
    };
    // Another writer commits into the journal (and, at a checkpoint, the database); the folder
    // says when a file it replaced or removed comes back.
    connect(impl_->watcher, &QFileSystemWatcher::fileChanged, this, changed);
    connect(impl_->watcher, &QFileSystemWatcher::directoryChanged, this, changed);
    followFiles();
}

void Store::followFiles() {
    QStringList wanted;
    for (const QString& file : {impl_->directory, impl_->path, impl_->path + QStringLiteral("-wal")}) {
        if (!file.isEmpty() && QFileInfo::exists(file) && !impl_->watcher->files().contains(file) &&
            !impl_->watcher->directories().contains(file)) {
            wanted.append(file);
        }
    }
    if (!wanted.isEmpty()) {
        impl_->watcher->addPaths(wanted);
    }
}

void Store::checkOtherWriters() {
    const std::optional<qint64> version = impl_->currentDataVersion();
    if (!version || version == impl_->dataVersion) {
        return;
    }
    impl_->dataVersion = version;
    emit changedElsewhere();
}

bool Store::available() const {
    return impl_->db != nullptr;
}

bool Store::setDouble(double value, const QString& key) {
    return announce(key, impl_->write(key, kKindDouble, [value](sqlite3_stmt* s, int i) {
        return sqlite3_bind_double(s, i, value);
    }));
}

std::optional<double> Store::doubleValue(const QString& key) {
    return impl_->read<double>(key, kKindDouble, SQLITE_FLOAT,
                               [](sqlite3_stmt* s, int i) { return sqlite3_column_double(s, i); });
}

bool Store::setFloat(float value, const QString& key) {
    // Every float is exactly a double, so the REAL column gives back the very same float.
    return announce(key, impl_->write(key, kKindFloat, [value](sqlite3_stmt* s, int i) {
        return sqlite3_bind_double(s, i, static_cast<double>(value));
    }));
}

std::optional<float> Store::floatValue(const QString& key) {
    return impl_->read<float>(key, kKindFloat, SQLITE_FLOAT, [](sqlite3_stmt* s, int i) {
        return static_cast<float>(sqlite3_column_double(s, i));
    });
}

bool Store::setInt(qint64 value, const QString& key) {
    const auto narrowed = static_cast<qint32>(value);
    return announce(key, impl_->write(key, kKindInt, [narrowed](sqlite3_stmt* s, int i) {
        return sqlite3_bind_int(s, i, narrowed);
    }));
}

std::optional<qint64> Store::intValue(const QString& key) {
    return impl_->read<qint64>(key, kKindInt, SQLITE_INTEGER,
                               [](sqlite3_stmt* s, int i) { return qint64(sqlite3_column_int64(s, i)); });
}

bool Store::setBool(bool value, const QString& key) {
    return announce(key, impl_->write(key, kKindBool, [value](sqlite3_stmt* s, int i) {
        return sqlite3_bind_int(s, i, value ? 1 : 0);
    }));
}

std::optional<bool> Store::boolValue(const QString& key) {
    return impl_->read<bool>(key, kKindBool, SQLITE_INTEGER,
                             [](sqlite3_stmt* s, int i) { return sqlite3_column_int64(s, i) != 0; });
}

bool Store::setString(const QString& value, const QString& key) {
    const QByteArray utf8 = value.toUtf8();
    return announce(key, impl_->write(key, kKindText, [&utf8](sqlite3_stmt* s, int i) {
        // constData() is never null, so the empty text is stored as '' and not as NULL.
        return sqlite3_bind_text(s, i, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }));
}

std::optional<QString> Store::stringValue(const QString& key) {
    return impl_->read<QString>(key, kKindText, SQLITE_TEXT, [](sqlite3_stmt* s, int i) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
        return QString::fromUtf8(text, sqlite3_column_bytes(s, i));
    });
}

bool Store::setData(const QByteArray& value, const QString& key) {
    return announce(key, impl_->write(key, kKindBlob, [&value](sqlite3_stmt* s, int i) {
        if (value.isEmpty()) {
            return sqlite3_bind_zeroblob(s, i, 0);
        }
        return sqlite3_bind_blob(s, i, value.constData(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    }));
}

std::optional<QByteArray> Store::dataValue(const QString& key) {
    return impl_->read<QByteArray>(key, kKindBlob, SQLITE_BLOB, [](sqlite3_stmt* s, int i) {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, i));
        const int size = sqlite3_column_bytes(s, i);
        return size > 0 ? QByteArray(bytes, size) : QByteArray();
    });
}

bool Store::contains(const QString& key) {
    StatementUse use(impl_->statement(kContains));
    if (!use.get()) {
        return false;
    }
    Impl::bindKey(use.get(), key);
    impl_->reads.fetch_add(1, std::memory_order_relaxed);
    return sqlite3_step(use.get()) == SQLITE_ROW;
}

void Store::remove(const QString& key) {
    StatementUse use(impl_->statement(kDelete));
    if (!use.get()) {
        return;
    }
    Impl::bindKey(use.get(), key);
    if (sqlite3_step(use.get()) == SQLITE_DONE && sqlite3_changes(impl_->db) > 0) {
        emit written(key);
    }
}

bool Store::announce(const QString& key, bool ok) {
    if (ok) {
        emit written(key);
    }
    return ok;
}

QStringList Store::keysWithPrefix(const QString& prefix) {
    QStringList keys;
    if (!impl_->db || prefix.isEmpty()) {
        return keys;
    }
    // Every key with the prefix sorts at or after it and before the prefix with its last
    // character raised by one.
    QString end = prefix;
    end.back() = QChar(end.back().unicode() + 1);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(impl_->db,
                           "SELECT key FROM store_values WHERE key >= ?1 AND key < ?2 ORDER BY key", -1,
                           &stmt, nullptr) == SQLITE_OK) {
        Impl::bindKey(stmt, prefix);
        const QByteArray endUtf8 = end.toUtf8();
        sqlite3_bind_text(stmt, 2, endUtf8.constData(), static_cast<int>(endUtf8.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            keys << QString::fromUtf8(text, sqlite3_column_bytes(stmt, 0));
        }
    }
    sqlite3_finalize(stmt);
    return keys;
}

bool Store::renameKey(const QString& from, const QString& to) {
    if (!impl_->db) {
        return false;
    }
    sqlite3_stmt* stmt = nullptr;
    bool done = false;
    if (sqlite3_prepare_v2(impl_->db, "UPDATE OR REPLACE store_values SET key = ?2 WHERE key = ?1", -1, &stmt,
                           nullptr) == SQLITE_OK) {
        Impl::bindKey(stmt, from);
        const QByteArray toUtf8 = to.toUtf8();
        sqlite3_bind_text(stmt, 2, toUtf8.constData(), static_cast<int>(toUtf8.size()), SQLITE_TRANSIENT);
        done = sqlite3_step(stmt) == SQLITE_DONE && sqlite3_changes(impl_->db) > 0;
    }
    sqlite3_finalize(stmt);
    return done;
}
