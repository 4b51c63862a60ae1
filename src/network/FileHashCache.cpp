#include "network/FileHashCache.h"

#include <plist/plist++.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>
#include <string>
#include <vector>

#include "storage/CacheManager.h"
#include "support/TvlCategory.h"

namespace {

const QString kDomain = QStringLiteral("FileHashCache");

// The stored dictionary, or none when the file is missing, unreadable or of another shape.
std::unique_ptr<PList::Dictionary> readDictionary() {
    QFile file(FileHashCache::path());
    if (!file.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty()) {
        return nullptr;
    }
    std::unique_ptr<PList::Structure> structure;
    if (bytes.startsWith("bplist00")) {
        structure.reset(PList::Structure::FromBin(std::vector<char>(bytes.begin(), bytes.end())));
    } else {
        structure.reset(PList::Structure::FromXml(bytes.toStdString()));
    }
    if (auto* dictionary = dynamic_cast<PList::Dictionary*>(structure.get())) {
        structure.release();
        return std::unique_ptr<PList::Dictionary>(dictionary);
    }
    return nullptr;
}

}  // namespace

QString FileHashCache::path() {
    return QDir(CacheManager::cacheDirectory()).filePath(QStringLiteral("fileHash.plist"));
}

QString FileHashCache::keyForUrl(const QUrl& url) {
    return TvlCategory::md5String(url.toString(QUrl::FullyEncoded)).value_or(QString());
}

std::optional<QString> FileHashCache::hashForUrl(const QUrl& url) {
    const std::unique_ptr<PList::Dictionary> dictionary = readDictionary();
    if (!dictionary) {
        return std::nullopt;
    }
    const auto entry = dictionary->Find(keyForUrl(url).toStdString());
    if (entry == dictionary->End()) {
        return std::nullopt;
    }
    auto* fields = dynamic_cast<PList::Dictionary*>(entry->second);
    if (!fields) {
        return std::nullopt;
    }
    const auto hash = fields->Find("hash");
    if (hash == fields->End()) {
        return std::nullopt;
    }
    auto* text = dynamic_cast<PList::String*>(hash->second);
    if (!text) {
        return std::nullopt;
    }
    return QString::fromStdString(text->GetValue());
}

std::optional<Error> FileHashCache::storeHash(const QUrl& url, const QString& hash) {
    std::unique_ptr<PList::Dictionary> dictionary = readDictionary();
    if (!dictionary) {
        dictionary = std::make_unique<PList::Dictionary>();
    }
    PList::Dictionary entry;
    entry.Set("hash", PList::String(hash.toStdString()));
    dictionary->Set(keyForUrl(url).toStdString(), entry);
    const std::string xml = dictionary->ToXml();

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
    if (file.write(xml.data(), static_cast<qint64>(xml.size())) != static_cast<qint64>(xml.size()) ||
        !file.commit()) {
        return Error(kDomain, static_cast<int>(file.error()), file.errorString());
    }
    return std::nullopt;
}
