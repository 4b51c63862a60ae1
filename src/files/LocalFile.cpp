#include "files/LocalFile.h"

#include <sys/stat.h>

#include <QDir>
#include <QStandardPaths>

#include "files/LocalFileManager.h"
#include "files/LocalPath.h"

namespace {

qint64 readSize(const QUrl& url) {
    // From the bytes of the path: Qt's own file classes cannot reach a name that is not UTF-8.
    const QByteArray native = LocalPath::toNative(url);
    struct stat st {};
    if (native.isEmpty() || native.contains('\0') || ::stat(native.constData(), &st) != 0) {
        return 0;
    }
    return static_cast<qint64>(st.st_size);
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
