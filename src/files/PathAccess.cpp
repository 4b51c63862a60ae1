#include "files/PathAccess.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <cerrno>

#include "files/FolderReader.h"
#include "files/LocalPath.h"

std::optional<Error> PathAccess::readError(const QString& path) {
    return readError(QFile::encodeName(path), LocalPath::shown(path));
}

std::optional<Error> PathAccess::readError(const QUrl& url) {
    return readError(LocalPath::toNative(url), LocalPath::shown(url));
}

std::optional<Error> PathAccess::readError(const QByteArray& native, const QString& path) {
    const auto failure = [&path](int errorNumber) {
        return Error(FolderReader::errorDomain, errorNumber,
                     QCoreApplication::translate("PathAccess", "无法读取“%1”：%2")
                         .arg(path, errorNumber == ENOENT
                                        ? QCoreApplication::translate("PathAccess", "文件或文件夹不存在")
                                        : FolderReader::reasonText(errorNumber)));
    };
    if (native.isEmpty()) {
        return failure(ENOENT);
    }
    if (native.contains('\0')) {
        // The system would read the name only up to it, and so look at another file.
        return Error(FolderReader::errorDomain, EINVAL,
                     QCoreApplication::translate("PathAccess", "无法读取“%1”：名称中含有空字符").arg(path));
    }
    struct stat st {};
    if (stat(native.constData(), &st) != 0) {
        return failure(errno != 0 ? errno : EIO);
    }
    if (S_ISDIR(st.st_mode)) {
        DIR* dir = opendir(native.constData());
        if (!dir) {
            return failure(errno != 0 ? errno : EIO);
        }
        closedir(dir);
        return std::nullopt;
    }
    const int fd = open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return failure(errno != 0 ? errno : EIO);
    }
    close(fd);
    return std::nullopt;
}
