#pragma once

// Files whose names are not UTF-8 (made on another system, unpacked from an old archive):
// Qt's own file classes cannot name them, so they are written from the path's bytes.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QUrl>
#include <cstdio>

#include "files/LocalPath.h"

namespace tovalu::test {

// A name with a byte that is never UTF-8.
inline const QByteArray kNotUtf8Stem = QByteArray("ep\xff", 3);

// Writes the bytes to folder/name (name as bytes); the file's URL, empty when it failed.
inline QUrl writeNativeFile(const QString& folder, const QByteArray& name, const QByteArray& content) {
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    std::FILE* file = std::fopen(path.constData(), "wb");
    if (!file) {
        return QUrl();
    }
    const bool written = std::fwrite(content.constData(), 1, static_cast<size_t>(content.size()), file) ==
                         static_cast<size_t>(content.size());
    return std::fclose(file) == 0 && written ? LocalPath::toUrl(path) : QUrl();
}

}  // namespace tovalu::test
