#include "network/FileHashCache.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>

#include "network/HashCachePlist.h"
#include "storage/CacheManager.h"
#include "storage/CorruptFile.h"
#include "support/TvlCategory.h"

namespace {

const QString kDomain = QStringLiteral("FileHashCache");
const QString kHashField = QStringLiteral("hash");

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

std::optional<QString> hashIn(const HashCachePlist::Entries& entries, const QString& key) {
    const auto entry = entries.find(key);
    if (entry == entries.end()) {
        return std::nullopt;
    }
    const auto hash = entry->second.find(kHashField);
    if (hash == entry->second.end()) {
        return std::nullopt;
    }
    return hash->second;
}

}  // namespace

QString FileHashCache::path() {
    return QDir(CacheManager::cacheDirectory()).filePath(QStringLiteral("fileHash.plist"));
}

QString FileHashCache::keyForUrl(const QUrl& url) {
    return TvlCategory::md5String(url.toString(QUrl::FullyEncoded)).value_or(QString());
}

std::optional<QString> FileHashCache::hashForUrl(const QUrl& url) {
    return hashIn(readEntries(), keyForUrl(url));
}

std::optional<Error> FileHashCache::storeHash(const QUrl& url, const QString& hash) {
    HashCachePlist::Entries entries = readEntries();
    const QString key = keyForUrl(url);
    entries[key] = HashCachePlist::Fields{{kHashField, hash}};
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
