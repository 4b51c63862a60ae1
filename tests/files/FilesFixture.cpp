/*
 * Creates files and folders for the tests and shortens URLs to their last names, so that
 * expectations can be written as plain lists.
 */
#include "FilesFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace files_test {

QString writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed open is not reported: the path is returned either way, and the test notices later.
    // Existing content is replaced.
    if (file.open(QIODevice::WriteOnly)) {
        file.write(content);
    }
    return path;
}

QString makeFolder(const QString& path) {
    QDir().mkpath(path);
    return path;
}

QUrl folderUrl(const QString& path) {
    return QUrl::fromLocalFile(path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/'));
}

static QString lastComponent(const QUrl& url) {
    // The slash is taken off for the search and put back at the end: "/m/sub/" gives "sub/",
    // "/m/a.mkv" gives "a.mkv".
    QString path = url.path();
    const bool folder = path.endsWith(QLatin1Char('/'));
    if (folder) {
        path.chop(1);
    }
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1) + (folder ? QStringLiteral("/") : QString());
}

QStringList names(const FileList& files) {
    QStringList result;
    for (const FileRef& file : files) {
        result.append(lastComponent(file->url()));
    }
    return result;
}

QStringList names(const QList<QUrl>& urls) {
    QStringList result;
    for (const QUrl& url : urls) {
        result.append(lastComponent(url));
    }
    return result;
}

}  // namespace files_test
