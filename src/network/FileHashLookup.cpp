/*
 * Gives a file's hash from the cache or by hashing the file, and stores a newly computed one for
 * later calls.
 */
#include "network/FileHashLookup.h"

#include "files/File.h"
#include "network/FileHashCache.h"
#include "network/NetworkManager.h"
#include "storage/DebugLine.h"
#include "storage/Preferences.h"

Result<QString> FileHashLookup::hashForFile(const File& file) {
    // The preference gates only the lookup; with it off, the file is hashed again and the result
    // still goes into the cache.
    if (Preferences::shared().fastMatch.get()) {
        if (const std::optional<QString> hash = FileHashCache::hashForUrl(file.url())) {
            return *hash;
        }
    }
    const Result<QString> hash = NetworkManager::fileHash(file);
    // Returning here keeps a failed read from touching the cache.
    if (!hash) {
        return hash;
    }
    if (const std::optional<Error> error = FileHashCache::storeHash(file.url(), hash.value())) {
        writeDebugLine(QStringLiteral("写入缓存失败  file:") + file.url().toString() +
                       QStringLiteral(", hash:") + hash.value() + QStringLiteral(" error:") +
                       error->description());
    }
    return hash;
}
