#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

#include "support/Error.h"

// Why a file or folder the user named cannot be used, in the system's own terms: missing,
// no permission (on it or on a folder above it), not a folder… "No such file" for a file that
// lies in a folder the user may not enter would send them looking in the wrong place.
class PathAccess {
public:
    // Absent when the path names a file that can be opened for reading or a folder that can be
    // listed; otherwise the error: domain FolderReader::errorDomain, code the system's error
    // number, the description naming the path and the reason.
    static std::optional<Error> readError(const QString& path);
    // The same for a local file URL, whose path may hold bytes that are not UTF-8 (LocalPath).
    static std::optional<Error> readError(const QUrl& url);

private:
    static std::optional<Error> readError(const QByteArray& native, const QString& shown);
};
