#include "files/FolderReader.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <memory>

#include "files/LocalPath.h"

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

bool isDirectoryEntry(const dirent* entry, const QByteArray& fullPath) {
    if (entry->d_type == DT_DIR) {
        return true;
    }
    // Symbolic links to folders count as folders, as do entries of file systems that do
    // not report a type.
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
        struct stat st {};
        return stat(fullPath.constData(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    return false;
}

}  // namespace

QString FolderReader::reasonText(int errorNumber) {
    switch (errorNumber) {
        case ENOENT:
            return QCoreApplication::translate("FolderReader", "文件夹不存在");
        case ENOTDIR:
            return QCoreApplication::translate("FolderReader", "不是文件夹");
        case EACCES:
        case EPERM:
            return QCoreApplication::translate("FolderReader", "没有读取权限");
        default:
            return QString::fromLocal8Bit(std::strerror(errorNumber));
    }
}

Error FolderReader::readError(const QString& folderPath, int errorNumber) {
    return Error(errorDomain, errorNumber,
                 QCoreApplication::translate("FolderReader", "无法读取文件夹“%1”：%2")
                     .arg(folderPath, reasonText(errorNumber)));
}

Result<QList<QUrl>> FolderReader::list(const QString& folderPath) {
    if (folderPath.isEmpty()) {
        return readError(folderPath, ENOENT);
    }
    return list(QUrl::fromLocalFile(folderPath));
}

Result<QList<QUrl>> FolderReader::list(const QUrl& folder) {
    QByteArray base = LocalPath::toNative(folder);
    const QString shown = LocalPath::shown(folder);
    if (base.isEmpty() || base.contains('\0')) {
        return readError(shown, ENOENT);
    }
    if (!base.endsWith('/')) {
        base.append('/');
    }
    errno = 0;
    std::unique_ptr<DIR, DirCloser> dir(opendir(base.constData()));
    if (!dir) {
        return readError(shown, errno != 0 ? errno : EIO);
    }
    QList<QUrl> entries;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (!entry) {
            if (errno != 0) {
                return readError(shown, errno);
            }
            break;
        }
        // Hidden entries (and "." and "..") start with a dot on this system.
        if (entry->d_name[0] == '.') {
            continue;
        }
        // Kept as bytes: a name that is not UTF-8 still names this entry and no other.
        QByteArray fullPath = base + QByteArray(entry->d_name);
        if (isDirectoryEntry(entry, fullPath)) {
            fullPath += '/';
        }
        entries.append(LocalPath::toUrl(fullPath));
    }
    return entries;
}
