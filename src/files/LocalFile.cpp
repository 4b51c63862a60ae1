/*
 * Answers for a file on disk by calling stat() on the bytes of its path. Type and size are settled
 * once in the constructor, while stamp() and exists() look at the disk anew on each call. So
 * fileSize() may differ from the size in a later stamp. Opening is left to PathAccess, and folder
 * operations to the registry's local manager.
 */
#include "files/LocalFile.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "files/FileManagers.h"
#include "files/LocalFileManager.h"
#include "files/LocalPath.h"
#include "files/PathAccess.h"

namespace {

// From the bytes of the path: Qt's own file classes cannot reach a name that is not UTF-8.
bool statPath(const QUrl& url, struct stat& st) {
    const QByteArray native = LocalPath::toNative(url);
    // A zero byte would end the C string early, and stat() would then look at another, shorter
    // path.
    return !native.isEmpty() && !native.contains('\0') && ::stat(native.constData(), &st) == 0;
}

qint64 readSize(const QUrl& url) {
    struct stat st {};
    return statPath(url, st) ? static_cast<qint64>(st.st_size) : 0;
}

}  // namespace

// The type comes from the URL's text alone: a folder given without its trailing "/" counts as a
// file.
LocalFile::LocalFile(const QUrl& url)
    : type_(url.path().endsWith(QLatin1Char('/')) ? FileType::folder : FileType::file),
      url_(url),
      fileSize_(readSize(url)) {}

FileRef LocalFile::make(const QUrl& url) {
    return std::make_shared<const LocalFile>(url);
}

FileRef LocalFile::defaultFolder() {
    // The lambda runs once; later calls share the same File, even if the documents location
    // changes meanwhile.
    static const FileRef folder = [] {
        QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (path.isEmpty()) {
            path = QDir::homePath();
        }
        // Without the slash the constructor would make this a file.
        if (!path.endsWith(QLatin1Char('/'))) {
            path += QLatin1Char('/');
        }
        return make(QUrl::fromLocalFile(path));
    }();
    return folder;
}

FileManagerProtocol& LocalFile::fileManager() const {
    return FileManagers::local();
}

Result<std::unique_ptr<QIODevice>> LocalFile::open() const {
    Result<std::unique_ptr<QFile>> file = PathAccess::openFile(url_);
    if (!file) {
        return file.error();
    }
    // The QFile's ownership moves to a pointer of the base type, which the Result is then made
    // from.
    return std::unique_ptr<QIODevice>(std::move(file.value()));
}

std::optional<SourceStamp> LocalFile::stamp() const {
    struct stat st {};
    // stat() follows links, so a link to a regular file has a stamp; folders and devices have
    // none.
    if (!statPath(url_, st) || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    // Milliseconds cut as Qt's file information cuts them, so stamps kept before still hold.
    const qint64 modified = static_cast<qint64>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    // A time of 12 s and 345678901 ns becomes 12345 ms.
    return SourceStamp{static_cast<qint64>(st.st_size), modified};
}

bool LocalFile::exists() const {
    struct stat st {};
    // Folders and special files count too, unlike in stamp(); a link whose target is gone does
    // not.
    return statPath(url_, st);
}
