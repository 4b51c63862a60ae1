#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <ostream>

#include "files/File.h"

namespace files_test {

// Writes a file (and its parent folders) with the given content; returns its path.
QString writeFile(const QString& path, const QByteArray& content = QByteArray("x"));
// Makes a folder (and its parents); returns its path.
QString makeFolder(const QString& path);
// The directory URL of a folder path (trailing "/").
QUrl folderUrl(const QString& path);
// The last path components of the files, a folder's with its trailing "/".
QStringList names(const FileList& files);
QStringList names(const QList<QUrl>& urls);

}  // namespace files_test

// Readable QString values in assertion messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
