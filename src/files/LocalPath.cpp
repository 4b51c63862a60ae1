#include "files/LocalPath.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cerrno>

namespace {

// Bytes that Qt's own conversions carry through unchanged: UTF-8 that decodes and encodes back
// to itself.
bool survivesText(const QByteArray& bytes) {
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

}  // namespace

QUrl LocalPath::toUrl(const QByteArray& path, const QByteArray& base) {
    if (path.isEmpty()) {
        return QUrl();
    }
    QByteArray absolute = path;
    if (!path.startsWith('/') && !base.isEmpty()) {
        absolute = base.endsWith('/') ? base + path : base + '/' + path;
    }
    if (survivesText(absolute) && !absolute.contains('\0')) {
        return QUrl::fromLocalFile(QFile::decodeName(absolute));
    }
    QUrl url;
    url.setScheme(QStringLiteral("file"));
    // Percent-encoded, the path is plain ASCII; QUrl decodes what is UTF-8 and keeps the rest
    // encoded.
    url.setPath(QString::fromLatin1(absolute.toPercentEncoding("/")), QUrl::TolerantMode);
    return url;
}

QByteArray LocalPath::toNative(const QUrl& url) {
    if (!url.isLocalFile()) {
        return QByteArray();
    }
    QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    const QString host = url.host(QUrl::FullyEncoded);
    if (!host.isEmpty() && host != QLatin1String("localhost")) {
        // As Qt has it: a share on another machine, as mounted here.
        path.prepend("//" + host.toLatin1());
    }
    return path;
}

QByteArray LocalPath::currentFolder() {
    QByteArray folder(4096, '\0');
    while (::getcwd(folder.data(), folder.size()) == nullptr) {
        if (errno != ERANGE || folder.size() > (1 << 20)) {
            return QFile::encodeName(QDir::currentPath());
        }
        folder.resize(folder.size() * 2);
    }
    folder.truncate(qstrlen(folder.constData()));
    return folder;
}

QString LocalPath::shown(const QUrl& url) {
    return shown(url.isLocalFile() ? QFile::decodeName(toNative(url)) : url.toString());
}

QString LocalPath::shown(const QString& text) {
    if (text.size() <= kShownLength) {
        return text;
    }
    return QCoreApplication::translate("LocalPath", "%1…（共 %2 个字符）")
        .arg(text.left(kShownLength))
        .arg(text.size());
}
