#include "network/FileHashCache.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>

#include "files/File.h"
#include "files/FileManagers.h"
#include "network/HashCachePlist.h"
#include "storage/CacheManager.h"
#include "storage/CorruptFile.h"
#include "support/TvlCategory.h"

namespace {

const QString kDomain = QStringLiteral("FileHashCache");
const QString kHashField = QStringLiteral("hash");
const QString kSizeField = QStringLiteral("size");
const QString kModifiedField = QStringLiteral("modified");
const QString kTagField = QStringLiteral("tag");

void diagnostic(const QString& line) {
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

// The stored entries: none for a missing or unreadable file. A file that is there but is
// not a hash cache is moved aside (one diagnostic line) and counts as empty, so that the
// next stored hash starts a fresh one.
HashCachePlist::Entries readEntries() {
    const QString path = FileHashCache::path();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    file.close();
    Result<HashCachePlist::Entries> parsed = HashCachePlist::parse(bytes);
    if (parsed) {
        return std::move(parsed.value());
    }
    const QString aside = CorruptFile::moveAside(path);
    if (aside.isEmpty()) {
        diagnostic(QStringLiteral("FileHashCache: %1 is not a hash cache (%2) and could not be moved aside; "
                                  "going on without it")
                       .arg(QDir::toNativeSeparators(path), parsed.error().description()));
    } else {
        diagnostic(QStringLiteral("FileHashCache: %1 is not a hash cache (%2); moved it to %3")
                       .arg(QDir::toNativeSeparators(path), parsed.error().description(),
                            QDir::toNativeSeparators(aside)));
    }
    return {};
}

std::optional<QString> field(const HashCachePlist::Fields& fields, const QString& name) {
    const auto found = fields.find(name);
    if (found == fields.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<qint64> number(const std::optional<QString>& text) {
    bool ok = false;
    const qint64 value = text ? text->toLongLong(&ok) : 0;
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

const HashCachePlist::Fields* entryIn(const HashCachePlist::Entries& entries, const QString& key) {
    const auto entry = entries.find(key);
    return entry == entries.end() ? nullptr : &entry->second;
}

std::optional<QString> hashIn(const HashCachePlist::Entries& entries, const QString& key) {
    const HashCachePlist::Fields* entry = entryIn(entries, key);
    return entry ? field(*entry, kHashField) : std::nullopt;
}

std::optional<SourceStamp> stampIn(const HashCachePlist::Fields& entry) {
    const std::optional<qint64> size = number(field(entry, kSizeField));
    const std::optional<qint64> modified = number(field(entry, kModifiedField));
    if (!size || !modified) {
        return std::nullopt;
    }
    return SourceStamp{*size, *modified, field(entry, kTagField).value_or(QString())};
}

}  // namespace

QString FileHashCache::path() {
    return QDir(CacheManager::cacheDirectory()).filePath(QStringLiteral("fileHash.plist"));
}

QString FileHashCache::keyForUrl(const QUrl& url) {
    return TvlCategory::md5String(url.toString(QUrl::FullyEncoded)).value_or(QString());
}

std::optional<QString> FileHashCache::hashFor(const File& file) {
    const HashCachePlist::Entries entries = readEntries();
    const HashCachePlist::Fields* entry = entryIn(entries, keyForUrl(file.url()));
    if (!entry) {
        return std::nullopt;
    }
    const std::optional<SourceStamp> recorded = stampIn(*entry);
    if (!recorded || recorded != file.stamp()) {
        return std::nullopt;
    }
    return field(*entry, kHashField);
}

std::optional<QString> FileHashCache::hashForUrl(const QUrl& url) {
    const FileRef file = FileManagers::fileWithUrl(url);
    return file ? hashFor(*file) : std::nullopt;
}

std::optional<Error> FileHashCache::storeHash(const File& file, const QString& hash) {
    return storeHash(file, hash, file.stamp());
}

std::optional<Error> FileHashCache::storeHash(const QUrl& url, const QString& hash) {
    const FileRef file = FileManagers::fileWithUrl(url);
    return storeHash(url, hash, file ? file->stamp() : std::nullopt);
}

std::optional<Error> FileHashCache::storeHash(const File& file, const QString& hash,
                                              const std::optional<SourceStamp>& stamp) {
    return storeHash(file.url(), hash, stamp);
}

std::optional<Error> FileHashCache::storeHash(const QUrl& url, const QString& hash,
                                              const std::optional<SourceStamp>& stamp) {
    HashCachePlist::Entries entries = readEntries();
    const QString key = keyForUrl(url);
    HashCachePlist::Fields entry{{kHashField, hash}};
    if (stamp) {
        entry[kSizeField] = QString::number(stamp->size);
        entry[kModifiedField] = QString::number(stamp->modifiedMSecs);
        if (!stamp->tag.isEmpty()) {
            entry[kTagField] = stamp->tag;
        }
    }
    entries[key] = std::move(entry);
    const QByteArray xml = HashCachePlist::serialize(entries);

    const QString target = path();
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        return Error(kDomain, 1,
                     QCoreApplication::translate("FileHashCache", "无法创建缓存目录 %1")
                         .arg(QFileInfo(target).absolutePath()));
    }
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        return Error(kDomain, static_cast<int>(file.error()), file.errorString());
    }
    if (file.write(xml) != xml.size() || !file.commit()) {
        return Error(kDomain, static_cast<int>(file.error()), file.errorString());
    }
    // What was written must come back: a hash that cannot be read is no hash stored.
    if (hashIn(readEntries(), key) != hash) {
        return Error(kDomain, 2,
                     QCoreApplication::translate("FileHashCache", "写入的文件哈希无法读回：%1")
                         .arg(QDir::toNativeSeparators(target)));
    }
    return std::nullopt;
}
