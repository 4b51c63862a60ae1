#pragma once

#include <functional>
#include <optional>

#include "files/File.h"
#include "support/Result.h"

class QWidget;
struct URLFilterType;

// What a kind of file offers for listing and picking. Folder operations call their
// completion before they return. A manager serves the URLs of its scheme (FileManagers).
class FileManagerProtocol {
public:
    virtual ~FileManagerProtocol() = default;
    // The file the URL names; the manager's own kind of File, even for a URL it cannot reach
    // (reading it then fails with the reason).
    virtual FileRef fileWithUrl(const QUrl& url) = 0;
    virtual void contentsOfFolder(const File& folder, const FilesCompletion& completion) = 0;
    virtual void danmakuFiles(const File& folder, const FilesCompletion& completion) = 0;
    virtual void subtitleFiles(const File& folder, const FilesCompletion& completion) = 0;
    virtual void companionFiles(const File& media, CompanionKind kind, const FilesCompletion& completion) = 0;
    // The open dialog over the owner's window; no completion at all when the owner has no window.
    virtual void pickFiles(const std::optional<FileRef>& initialFolder, QWidget* owner, URLFilterType filter,
                           bool includeAll, const FilesCompletion& completion) = 0;
};
