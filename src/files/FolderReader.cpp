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

enum class EntryKind { file, folder, special };

// FIFOs, sockets and character devices are never media: opening one may wait for good.
bool isSpecial(mode_t mode) {
    return S_ISFIFO(mode) || S_ISSOCK(mode) || S_ISCHR(mode);
}

EntryKind kindOf(const dirent* entry, const QByteArray& fullPath) {
    switch (entry->d_type) {
        case DT_DIR:
            return EntryKind::folder;
        case DT_FIFO:
        case DT_SOCK:
        case DT_CHR:
            return EntryKind::special;
        case DT_LNK:
        case DT_UNKNOWN: {
            // Symbolic links count as what they point at, as do entries of file systems that
            // do not report a type. A broken link stays a file: reading it says why it fails.
            struct stat st {};
            if (stat(fullPath.constData(), &st) != 0) {
                return EntryKind::file;
            }
            return S_ISDIR(st.st_mode)     ? EntryKind::folder
                   : isSpecial(st.st_mode) ? EntryKind::special
                                           : EntryKind::file;
        }
        default:
            return EntryKind::file;
    }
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
        const EntryKind kind = kindOf(entry, fullPath);
        if (kind == EntryKind::special) {
            continue;
        }
        if (kind == EntryKind::folder) {
            fullPath += '/';
        }
        entries.append(LocalPath::toUrl(fullPath));
    }
    return entries;
}
