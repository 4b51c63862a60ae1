#pragma once

#include <QList>
#include <QUrl>

#include <memory>
#include <vector>

enum class FileType { folder = 0, file = 1 };

class FileManagerProtocol;

// A playable or loadable file. Immutable once made.
class File {
public:
    virtual ~File() = default;
    virtual const QUrl& url() const = 0;
    virtual FileType type() const = 0;
    virtual qint64 fileSize() const = 0;
    virtual FileManagerProtocol& fileManager() const = 0;
};

using FileRef = std::shared_ptr<const File>;
using FileList = std::vector<FileRef>;
