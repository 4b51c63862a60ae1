/*
 * Looks up and stores file hashes in the library, under a key made from the file's URL. The
 * overloads funnel into one lookup and one store, and both reach the library through library(),
 * which first runs the import of the older list. A stored hash is given back only while the stamp
 * kept with it equals the one the caller supplies or the file has now, so storing without a stamp
 * never yields a later hit.
 */
#include "network/FileHashCache.h"

#include <QCoreApplication>
#include <QDir>

#include "files/File.h"
#include "files/FileManagers.h"
#include "network/HashCacheImport.h"
#include "storage/LibraryStore.h"

namespace {

const QString kDomain = QStringLiteral("FileHashCache");

// SQLite keeps a NUL inside a text, but no hash has one: such a value is a fault upstream
// and must not be trusted later.
bool storable(const QString& hash) {
    for (const QChar c : hash) {
        if (c.category() == QChar::Other_Control) {
            return false;
        }
    }
    // An empty hash is refused like one with a control character (a tab or line break counts too),
    // and storeHash answers both with code 3 before the entry is written.
    return !hash.isEmpty();
}

}  // namespace

LibraryStore& FileHashCache::library() const {
    HashCacheImport::run(*library_);
    return *library_;
}

QString FileHashCache::path() {
    return HashCacheImport::legacyPath();
}

QString FileHashCache::keyForUrl(const QUrl& url) {
    return LibraryStore::keyForUrl(url);
}

std::optional<QString> FileHashCache::hashFor(const File& file) {
    return hashFor(file.url(), file.stamp());
}

std::optional<QString> FileHashCache::hashFor(const QUrl& url, const std::optional<SourceStamp>& stampNow) {
    const std::optional<LibraryStore::HashRecord> record = library().hashRecord(keyForUrl(url));
    // Two absent stamps do not count as equal: an entry without one is refused first, and a file
    // whose stamp is absent now differs from any stored stamp.
    if (!record || !record->stamp || record->stamp != stampNow) {
        return std::nullopt;
    }
    return record->hash;
}

std::optional<QString> FileHashCache::hashForUrl(const QUrl& url) {
    const FileRef file = FileManagers::fileWithUrl(url);
    return file ? hashFor(*file) : std::nullopt;
}

std::optional<Error> FileHashCache::storeHash(const File& file, const QString& hash,
                                              const std::optional<SourceStamp>& stamp) {
    return storeHash(file.url(), hash, stamp);
}

std::optional<Error> FileHashCache::storeHash(const File& file, const QString& hash) {
    return storeHash(file, hash, file.stamp());
}

std::optional<Error> FileHashCache::storeHash(const QUrl& url, const QString& hash) {
    const FileRef file = FileManagers::fileWithUrl(url);
    // A URL no manager serves still gets its entry, but without a stamp, so hashFor will not
    // return it.
    return storeHash(url, hash, file ? file->stamp() : std::nullopt);
}

std::optional<Error> FileHashCache::storeHash(const QUrl& url, const QString& hash,
                                              const std::optional<SourceStamp>& stamp) {
    LibraryStore& store = library();
    const QString key = keyForUrl(url);
    if (!storable(hash)) {
        return Error(kDomain, 3,
                     QCoreApplication::translate("FileHashCache", "文件哈希含有控制字符，不能保存"));
    }
    if (!store.storeHash(key, url, hash, stamp)) {
        return Error(kDomain, 1,
                     QCoreApplication::translate("FileHashCache", "无法写入资料库 %1")
                         .arg(QDir::toNativeSeparators(store.path())));
    }
    // What was written must come back: a hash that cannot be read is no hash stored.
    const std::optional<LibraryStore::HashRecord> record = store.hashRecord(key);
    if (!record || record->hash != hash) {
        return Error(kDomain, 2,
                     QCoreApplication::translate("FileHashCache", "写入的文件哈希无法读回：%1")
                         .arg(QDir::toNativeSeparators(store.path())));
    }
    return std::nullopt;
}
