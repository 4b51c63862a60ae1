#pragma once

#include <QList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "storage/SourceStamp.h"
#include "support/Result.h"

class QIODevice;

enum class FileType { folder = 0, file = 1 };

// The files that belong to a video: danmaku and subtitle files beside it.
enum class CompanionKind { danmaku, subtitle };

class File;
class FileManagerProtocol;

using FileRef = std::shared_ptr<const File>;
using FileList = std::vector<FileRef>;
using FilesCompletion = std::function<void(const Result<FileList>&)>;

// A playable or loadable file, wherever its bytes are kept: the manager of its URL's scheme
// made it (FileManagers) and answers for it. Immutable once made. Everything that reads a
// file goes through open(), so a new source only needs its own File and manager.
class File {
public:
    virtual ~File() = default;
    virtual const QUrl& url() const = 0;
    virtual FileType type() const = 0;
    virtual qint64 fileSize() const = 0;
    virtual FileManagerProtocol& fileManager() const = 0;

    // The bytes, opened for reading, or why they cannot be: an error with a readable
    // description. The device tells whether it can seek (isSequential()): one that cannot
    // gives its bytes once, front to back, and that is all a reader may count on. Opening
    // never waits on the far end of a source that may never answer. Any thread; it may touch
    // the disk or the network, so never on the GUI thread.
    virtual Result<std::unique_ptr<QIODevice>> open() const = 0;
    // Size and modification time (or an entity tag) of the content as it is now, for telling
    // whether something learnt from it still holds; none when it cannot be looked at or is no
    // readable file. Any thread.
    virtual std::optional<SourceStamp> stamp() const = 0;
    // The stamp the listing that made this file gave, without looking again: cheap where
    // stamp() asks a server. None when no listing made it (and for local files, whose stamp()
    // is cheap). Any thread.
    virtual std::optional<SourceStamp> listedStamp() const { return std::nullopt; }
    // Whether anything is found under this URL now, of whatever kind: a copy made of a file
    // that is gone is all there is of it. Any thread.
    virtual bool exists() const = 0;
    // The address libVLC opens to play it: a file URL for a local file (its bytes kept as they
    // are, see LocalPath), any location libVLC takes otherwise.
    virtual QUrl playAddress() const = 0;

    // The danmaku or subtitle files beside this one, as its own manager finds them.
    void companions(CompanionKind kind, const FilesCompletion& completion) const;
    // The first maxBytes bytes (all when negative) read through open().
    Result<QByteArray> readBytes(qint64 maxBytes = -1) const;
};
