// Preferences over a store whose rows hold anything: any kind name, any SQLite type and
// value under the keys the preferences read. Every read gives a value of its type.
#include "storage/Preferences.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "storage/Store.h"

namespace {

// Turns the input bytes into rows of a fresh SQLite database, then opens a Store on its folder and
// calls the preference getters over it. The rows must be committed and the connection closed
// before the Store opens. Getter results are dropped except the player mode, so apart from that
// check only a crash or sanitizer report counts.
const char* const kKinds[] = {"double", "float", "int", "bool", "text", "blob", "", "Int"};

QStringList keys() {
    QStringList all;
    for (KeyName key : allKeyNames()) {
        all << persistedKey(key);
    }
    all << QStringLiteral("playerMode") << QStringLiteral("danmakuDensity");
    return all;
}

// Rows from the input: per row a key byte, a kind byte, a type byte, a length byte, then
// that many bytes of value.
void writeRows(const QString& path, const uint8_t* data, size_t size) {
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    // Speed over safety: the file lives for one input.
    sqlite3_exec(db, "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY; BEGIN", nullptr, nullptr,
                 nullptr);
    sqlite3_exec(db, "CREATE TABLE store_values (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    // Two rows may pick the same key; the later one replaces the earlier instead of failing on the
    // primary key.
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO store_values (key, kind, value) VALUES (?1, ?2, ?3)", -1,
                       &insert, nullptr);
    // The order of this list decides which key a byte picks, so changing it changes what saved
    // inputs mean.
    static const QStringList names = keys();
    size_t at = 0;
    while (at + 4 <= size) {
        const QByteArray key = names[data[at] % names.size()].toUtf8();
        const char* kind = kKinds[data[at + 1] % std::size(kKinds)];
        const int type = data[at + 2] % 5;
        // A length byte past the end is cut to what is left: with size 10 and at 0, a length of
        // 200 becomes 6. The loop condition keeps the subtraction from wrapping.
        const size_t length = std::min<size_t>(data[at + 3], size - at - 4);
        const char* value = reinterpret_cast<const char*>(data + at + 4);
        at += 4 + length;
        sqlite3_bind_text(insert, 1, key.constData(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, kind, -1, SQLITE_STATIC);
        // Values shorter than eight bytes leave the remaining bytes zero; longer ones are cut.
        // Copying also avoids an unaligned read.
        qint64 integer = 0;
        std::memcpy(&integer, value, std::min<size_t>(length, sizeof integer));
        double real = 0;
        std::memcpy(&real, value, std::min<size_t>(length, sizeof real));
        switch (type) {
            case 0:
                sqlite3_bind_int64(insert, 3, integer);
                break;
            case 1:
                // SQLite stores a NaN as NULL, so this case can give a null row too.
                sqlite3_bind_double(insert, 3, real);
                break;
            case 2:
                sqlite3_bind_text(insert, 3, value, static_cast<int>(length), SQLITE_TRANSIENT);
                break;
            case 3:
                sqlite3_bind_blob(insert, 3, value, static_cast<int>(length), SQLITE_TRANSIENT);
                break;
            default:
                sqlite3_bind_null(insert, 3);
                break;
        }
        sqlite3_step(insert);
        // A stepped statement must be reset before the next row can bind to it.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    // In memory where the system offers it: every input makes and opens a database.
    static const QString base =
        QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    static QTemporaryDir folder(base + QStringLiteral("/tovalu-fuzz-store-XXXXXX"));
    // The folder outlives each input, so files left by the last one go first; otherwise its rows
    // would mix with the new ones.
    for (const QString& name : QDir(folder.path()).entryList(QDir::Files)) {
        QFile::remove(folder.filePath(name));
    }
    writeRows(folder.filePath(QStringLiteral("store.db")), data, size);
    Store store(folder.path());
    Preferences preferences(store);
    (void)preferences.lastUpdateVersion.get();
    (void)preferences.danmakuOffsetTime.get();
    (void)preferences.autoLoadCustomDanmaku.get();
    (void)preferences.isShowDanmaku.get();
    (void)preferences.checkUpdate.get();
    (void)preferences.host.get();
    (void)preferences.playerSpeed.get();
    (void)preferences.showHomePageTips.get();
    (void)preferences.danmakuStoreProportion.get();
    (void)preferences.danmakuAlpha.get();
    (void)preferences.fastMatch.get();
    (void)preferences.subtitleSafeArea.get();
    (void)preferences.danmakuCacheDay.get();
    (void)preferences.danmakuFontSize.get();
    (void)preferences.danmakuSpeed.get();
    (void)preferences.danmakuDensity.get();
    const PlayerMode mode = preferences.playerMode();
    // The mode must survive the trip to its raw value and back, whatever the stored row held.
    if (!playerModeFromRaw(rawValue(mode))) {
        fuzz::fail("a player mode outside the known ones");
    }
    (void)preferences.subtitleLoadOrder();
    return 0;
}
