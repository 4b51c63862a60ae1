#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// Paths as the file system has them: bytes, not text. A name that is not UTF-8 (made on another
// system, unpacked from an old archive) has no QString that Qt turns back into the same bytes,
// so such paths travel as file URLs, where every byte that is not UTF-8 stays percent-encoded,
// and become bytes again only at the system call.
class LocalPath {
public:
    // The file URL of a path given as bytes; a relative one is taken from the folder base (bytes,
    // absolute). A trailing "/" is kept. Empty for an empty path.
    static QUrl toUrl(const QByteArray& path, const QByteArray& base = QByteArray());
    // The bytes of a local file URL's path, exactly as they were; empty for any other URL.
    static QByteArray toNative(const QUrl& url);
    // The folder the process runs in, as bytes.
    static QByteArray currentFolder();
    // The path of a local file URL for messages to the user: bytes that are not UTF-8 shown as
    // U+FFFD, and anything longer than a few lines cut, with its length.
    static QString shown(const QUrl& url);
    static QString shown(const QString& text);

    static constexpr qsizetype kShownLength = 200;
};
