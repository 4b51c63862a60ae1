/*
 * Turns a path into either something readable or an error that names it and gives the reason. The
 * QString and QUrl overloads make two forms of the path, bytes for the system call and text for
 * the message, and hand both to a private overload that does the work. readError and kindError
 * only report, while readFile and openFile go through openDescriptor, which checks the type before
 * and after opening. An empty name or one with a NUL is turned away before the first system call.
 */
#include "files/PathAccess.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <utility>

#include "files/FolderReader.h"
#include "files/LocalPath.h"

namespace {

// The number is both the error's code and the source of its text. Both markers are filled by one
// arg call, so a "%2" inside the path itself is not taken for the second marker.
Error failure(const QString& path, int errorNumber) {
    return Error(FolderReader::errorDomain, errorNumber,
                 QCoreApplication::translate("PathAccess", "无法读取“%1”：%2")
                     .arg(path, PathAccess::reasonText(errorNumber)));
}

// Ask right after the failed call, before anything else can change errno. EIO stands in for 0, so
// that a failure does not carry a code that reads as success.
int lastError() {
    return errno != 0 ? errno : EIO;
}

// A name the system cannot be handed as it stands.
std::optional<Error> nameError(const QByteArray& native, const QString& path) {
    // A URL that is not a local file ends here too, since toNative gives no bytes for it.
    if (native.isEmpty()) {
        return failure(path, ENOENT);
    }
    if (native.contains('\0')) {
        // The system would read the name only up to it, and so look at another file.
        return Error(FolderReader::errorDomain, EINVAL,
                     QCoreApplication::translate("PathAccess", "无法读取“%1”：名称中含有空字符").arg(path));
    }
    return std::nullopt;
}

// Folders are left out on purpose: kindError accepts them, openDescriptor refuses them with a code
// of their own.
bool readableKind(mode_t mode) {
    return S_ISREG(mode) || S_ISBLK(mode);
}

// Sole owner of a descriptor, so that an early return closes it. A copy would close the same
// number twice, the second time perhaps hitting a file opened since.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Leaves -1 behind, which the destructor skips; closing is then up to the caller.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

}  // namespace

QString PathAccess::reasonText(int errorNumber) {
    switch (errorNumber) {
        case ENOENT:
            return QCoreApplication::translate("PathAccess", "文件或文件夹不存在");
        case EINVAL:
            return QCoreApplication::translate("PathAccess", "不是普通文件");
        case EISDIR:
            return QCoreApplication::translate("PathAccess", "是文件夹");
        default:
            return FolderReader::reasonText(errorNumber);
    }
}

std::optional<Error> PathAccess::readError(const QString& path) {
    return readError(QFile::encodeName(path), LocalPath::shown(path));
}

std::optional<Error> PathAccess::readError(const QUrl& url) {
    return readError(LocalPath::toNative(url), LocalPath::shown(url));
}

std::optional<Error> PathAccess::readError(const QByteArray& native, const QString& path) {
    if (std::optional<Error> why = nameError(native, path)) {
        return why;
    }
    struct stat st {};
    if (stat(native.constData(), &st) != 0) {
        return failure(path, lastError());
    }
    if (S_ISDIR(st.st_mode)) {
        // stat succeeds on a folder whose contents may not be listed, so the right to list is
        // tested by opening it.
        DIR* dir = opendir(native.constData());
        if (!dir) {
            return failure(path, lastError());
        }
        closedir(dir);
        return std::nullopt;
    }
    // The kind is not judged here: a FIFO opens at once under O_NONBLOCK and gives no error, and
    // kindError is what refuses it. O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return failure(path, lastError());
    }
    close(fd);
    return std::nullopt;
}

std::optional<Error> PathAccess::kindError(const QString& path) {
    return kindError(QFile::encodeName(path), LocalPath::shown(path));
}

std::optional<Error> PathAccess::kindError(const QUrl& url) {
    return kindError(LocalPath::toNative(url), LocalPath::shown(url));
}

std::optional<Error> PathAccess::kindError(const QByteArray& native, const QString& path) {
    if (std::optional<Error> why = nameError(native, path)) {
        return why;
    }
    struct stat st {};
    if (stat(native.constData(), &st) != 0) {
        return failure(path, lastError());
    }
    if (readableKind(st.st_mode) || S_ISDIR(st.st_mode)) {
        return std::nullopt;
    }
    return failure(path, EINVAL);
}

Result<QByteArray> PathAccess::readFile(const QString& path, qint64 maxBytes) {
    return readFile(QFile::encodeName(path), LocalPath::shown(path), maxBytes);
}

Result<QByteArray> PathAccess::readFile(const QUrl& url, qint64 maxBytes) {
    return readFile(LocalPath::toNative(url), LocalPath::shown(url), maxBytes);
}

Result<int> PathAccess::openDescriptor(const QByteArray& native, const QString& path, struct stat& st) {
    if (std::optional<Error> why = nameError(native, path)) {
        return *why;
    }
    // The type is looked at before the path is opened, and again on the opened descriptor:
    // a special file put in its place meanwhile is refused too.
    if (stat(native.constData(), &st) != 0) {
        return failure(path, lastError());
    }
    // Folders are tested first, because readableKind refuses them as well and they would come out
    // as EINVAL instead of EISDIR.
    const auto kindFailure = [&path](mode_t mode) -> std::optional<Error> {
        if (S_ISDIR(mode)) {
            return failure(path, EISDIR);
        }
        if (!readableKind(mode)) {
            return failure(path, EINVAL);
        }
        return std::nullopt;
    };
    if (std::optional<Error> why = kindFailure(st.st_mode)) {
        return *why;
    }
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    Descriptor fd(open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        // A socket cannot be opened at all ("no such device or address").
        return failure(path, errno == ENXIO ? EINVAL : lastError());
    }
    // From here st describes the file that was opened, not whatever the name led to before;
    // readFile sizes its buffer by it.
    if (fstat(fd.get(), &st) != 0) {
        return failure(path, lastError());
    }
    if (std::optional<Error> why = kindFailure(st.st_mode)) {
        return *why;
    }
    // Only a regular file or a block device is left: reads from it wait as they should.
    const int flags = fcntl(fd.get(), F_GETFL);
    if (flags >= 0) {
        fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    }
    return fd.release();
}

Result<std::unique_ptr<QFile>> PathAccess::openFile(const QUrl& url) {
    const QString shown = LocalPath::shown(url);
    struct stat st {};
    const Result<int> fd = openDescriptor(LocalPath::toNative(url), shown, st);
    if (!fd) {
        return fd.error();
    }
    auto file = std::make_unique<QFile>();
    // AutoCloseHandle makes the QFile the owner once it is open; if opening fails, the descriptor
    // is still to be closed here.
    if (!file->open(fd.value(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        close(fd.value());
        return Error(
            FolderReader::errorDomain, EIO,
            QCoreApplication::translate("PathAccess", "无法读取“%1”：%2").arg(shown, file->errorString()));
    }
    return file;
}

Result<QByteArray> PathAccess::readFile(const QByteArray& native, const QString& path, qint64 maxBytes) {
    struct stat st {};
    const Result<int> opened = openDescriptor(native, path, st);
    if (!opened) {
        return opened.error();
    }
    const Descriptor fd(opened.value());
    QByteArray bytes;
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
        // Only a hint that saves regrowing: the loop reads until the end or the limit, even if the
        // file has changed size since.
        bytes.reserve(
            static_cast<qsizetype>(maxBytes < 0 ? st.st_size : std::min<qint64>(st.st_size, maxBytes)));
    }
    constexpr qint64 kChunk = 1 << 20;
    for (;;) {
        // With maxBytes 1500000 the wants are 1048576, then 451424, then 0, which ends the loop if
        // both reads come back full. With maxBytes 0 nothing is read, though the file has been
        // opened and checked.
        const qint64 want = maxBytes < 0 ? kChunk : std::min<qint64>(kChunk, maxBytes - bytes.size());
        if (want <= 0) {
            break;
        }
        const qsizetype at = bytes.size();
        bytes.resize(at + want);
        const ssize_t got = read(fd.get(), bytes.data() + at, static_cast<size_t>(want));
        if (got < 0) {
            if (errno == EINTR) {
                bytes.resize(at);
                continue;
            }
            return failure(path, lastError());
        }
        // Cuts off the part of the chunk that was not filled. A short read is not the end of the
        // file; only a read of 0 is.
        bytes.resize(at + got);
        if (got == 0) {
            break;
        }
    }
    return bytes;
}
