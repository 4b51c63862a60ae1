#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include "support/Result.h"

// One level of a folder as the file system hands it out: hidden entries and special files
// (FIFOs, sockets, character devices, links to them) left out, no sorting, folders as
// directory URLs (trailing "/"). A folder that cannot be read is an
// error whose code is the system's error number, never an empty list.
class FolderReader {
public:
    static inline const QString errorDomain = QStringLiteral("FileSystem");

    static Result<QList<QUrl>> list(const QString& folderPath);
    // The folder as a file URL: its entries keep their names byte for byte (see LocalPath).
    static Result<QList<QUrl>> list(const QUrl& folder);
    static Error readError(const QString& folderPath, int errorNumber);
    // The reason for a system error number in the user's words ("没有读取权限"…).
    static QString reasonText(int errorNumber);
};
