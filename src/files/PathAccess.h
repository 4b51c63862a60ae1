#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

#include "support/Error.h"
#include "support/Result.h"

// Why a file or folder the user named cannot be used, in the system's own terms: missing,
// no permission (on it or on a folder above it), not a folder… "No such file" for a file that
// lies in a folder the user may not enter would send them looking in the wrong place.
//
// Nothing here waits on the far end of a special file: a FIFO with no writer, a socket or a
// terminal named like a video would otherwise hold whoever opened it for good.
class QFile;
struct stat;

class PathAccess {
public:
    // Absent when the path names a file that can be opened for reading or a folder that can be
    // listed; otherwise the error: domain FolderReader::errorDomain, code the system's error
    // number, the description naming the path and the reason.
    static std::optional<Error> readError(const QString& path);
    // The same for a local file URL, whose path may hold bytes that are not UTF-8 (LocalPath).
    static std::optional<Error> readError(const QUrl& url);

    // Absent when the path (links followed) names what may be played or read: a regular file,
    // a folder, or a block device such as a disc drive. A FIFO, a socket or a character device
    // (/dev/zero, a terminal) gives the error, code EINVAL; a path that cannot be looked at
    // gives its system error. Looks at the path only, never opens it.
    static std::optional<Error> kindError(const QString& path);
    static std::optional<Error> kindError(const QUrl& url);

    // The first maxBytes bytes of the file (all of it when maxBytes is negative). The file is
    // opened without waiting and its type checked on the opened descriptor, so a special file
    // put in its place after any earlier look is refused too: only a regular file or a block
    // device is read; a folder gives EISDIR, anything else EINVAL. Errors as readError's.
    static Result<QByteArray> readFile(const QString& path, qint64 maxBytes = -1);
    static Result<QByteArray> readFile(const QUrl& url, qint64 maxBytes = -1);
    // The file opened for reading with the same care and errors as readFile: a regular file
    // (random access) or a block device, never anything that would hold the reader.
    static Result<std::unique_ptr<QFile>> openFile(const QUrl& url);

    // The reason for a system error number of these in the user's words ("不是普通文件"…).
    static QString reasonText(int errorNumber);

private:
    // The path as the system takes it, and as the user is shown it.
    static std::optional<Error> readError(const QByteArray& native, const QString& shown);
    static std::optional<Error> kindError(const QByteArray& native, const QString& shown);
    static Result<QByteArray> readFile(const QByteArray& native, const QString& shown, qint64 maxBytes);
    // The descriptor, owned by the caller, of what readFile may read; st as fstat left it.
    static Result<int> openDescriptor(const QByteArray& native, const QString& shown, struct stat& st);
};
