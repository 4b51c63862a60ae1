#pragma once

#include <QString>
#include <QUrl>

#include "files/File.h"

class FileManagerProtocol;
class LocalFileManager;

// The file managers by URL scheme: where a URL becomes a File whatever keeps its bytes.
// "file" is always the local file manager; another source registers its manager for its own
// scheme once, before any of its URLs is used. Any thread.
class FileManagers {
public:
    // The manager is not owned and must outlive every use; a later registration for the same
    // scheme replaces the earlier one. Schemes are compared without letter case.
    static void registerManager(const QString& scheme, FileManagerProtocol& manager);
    static void unregisterManager(const QString& scheme);
    // The manager of the URL's scheme; none for a scheme nobody serves.
    static FileManagerProtocol* managerFor(const QUrl& url);
    // The manager of "file" URLs, which the registry keeps itself.
    static LocalFileManager& local();
    // The file the URL names, made by its scheme's manager; null for a scheme nobody serves.
    static FileRef fileWithUrl(const QUrl& url);
};
