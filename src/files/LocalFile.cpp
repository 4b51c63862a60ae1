#include "files/LocalFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "files/LocalFileManager.h"

namespace {

qint64 readSize(const QUrl& url) {
    if (!url.isLocalFile()) {
        return 0;
    }
    const QFileInfo info(url.toLocalFile());
    return info.exists() ? info.size() : 0;
}

}  // namespace

LocalFile::LocalFile(const QUrl& url)
    : type_(url.path().endsWith(QLatin1Char('/')) ? FileType::folder : FileType::file),
      url_(url),
      fileSize_(readSize(url)) {}

FileRef LocalFile::make(const QUrl& url) {
    return std::make_shared<const LocalFile>(url);
}

FileRef LocalFile::defaultFolder() {
    static const FileRef folder = [] {
        QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (path.isEmpty()) {
            path = QDir::homePath();
        }
        if (!path.endsWith(QLatin1Char('/'))) {
            path += QLatin1Char('/');
        }
        return make(QUrl::fromLocalFile(path));
    }();
    return folder;
}

FileManagerProtocol& LocalFile::fileManager() const {
    return LocalFileManager::shared();
}
