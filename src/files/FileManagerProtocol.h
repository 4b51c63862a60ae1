#pragma once

#include "files/File.h"
#include "support/Result.h"

#include <functional>
#include <optional>

class QWidget;
struct URLFilterType;

using FilesCompletion = std::function<void(const Result<FileList>&)>;

enum class CompanionKind { danmaku, subtitle };

// What a kind of file offers for listing and picking. Folder operations call their
// completion before they return.
class FileManagerProtocol {
public:
    virtual ~FileManagerProtocol() = default;
    virtual void contentsOfFolder(const File& folder, const FilesCompletion& completion) = 0;
    virtual void danmakuFiles(const File& folder, const FilesCompletion& completion) = 0;
    virtual void subtitleFiles(const File& folder, const FilesCompletion& completion) = 0;
    virtual void companionFiles(const File& media, CompanionKind kind, const FilesCompletion& completion) = 0;
    // The open dialog over the owner's window; no completion at all when the owner has no window.
    virtual void pickFiles(const std::optional<FileRef>& initialFolder, QWidget* owner, URLFilterType filter,
                           bool includeAll, const FilesCompletion& completion) = 0;
};
