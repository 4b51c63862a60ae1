/*
 * Keeps one process-wide table from URL scheme to file manager and asks it whenever a URL has to
 * become a File. The mutex guards the table alone, not the managers in it. The local manager is a
 * member beside the table and is reached without the lock.
 */
#include "files/FileManagers.h"

#include <QHash>
#include <mutex>

#include "files/FileManagerProtocol.h"
#include "files/LocalFileManager.h"

namespace {

struct Registry {
    std::mutex mutex;
    QHash<QString, FileManagerProtocol*> managers;
    // The disk is always there, so its manager is too; it is made with the registry.
    LocalFileManager local;
};

Registry& registry() {
    // Made on first use, and C++ lets only one thread do it, so registering works even during
    // static initialization.
    static Registry instance;
    return instance;
}

}  // namespace

void FileManagers::registerManager(const QString& scheme, FileManagerProtocol& manager) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.managers.insert(scheme.toLower(), &manager);
}

void FileManagers::unregisterManager(const QString& scheme) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.managers.remove(scheme.toLower());
}

FileManagerProtocol* FileManagers::managerFor(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    // Answered before the table is looked at, so a manager registered for "file" would never be
    // asked.
    if (scheme == QLatin1String("file")) {
        return &local();
    }
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.managers.value(scheme, nullptr);
}

LocalFileManager& FileManagers::local() {
    return registry().local;
}

FileRef FileManagers::fileWithUrl(const QUrl& url) {
    FileManagerProtocol* manager = managerFor(url);
    // managerFor() has released the lock by now, so a manager may call back into the registry
    // without a deadlock.
    return manager ? manager->fileWithUrl(url) : nullptr;
}
