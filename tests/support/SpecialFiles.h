#pragma once

// Files that are not regular files, named like media: each would hold whoever opened it
// blocking (a FIFO with no writer), or feed it forever (/dev/zero), or cannot be read at all.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <cstring>

namespace tovalu::test {

enum class SpecialKind { fifo, socket, deviceLink, folder };

struct SpecialCase {
    const char* name;
    SpecialKind kind;
};

// One row per kind, for tables of cases.
inline constexpr SpecialCase kSpecialCases[] = {
    {"a FIFO nobody writes to", SpecialKind::fifo},
    {"a socket", SpecialKind::socket},
    {"a symbolic link to /dev/zero", SpecialKind::deviceLink},
    {"a folder", SpecialKind::folder},
};

// Makes the special file at path; false when it could not be made.
inline bool makeSpecialFile(SpecialKind kind, const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    switch (kind) {
        case SpecialKind::fifo:
            return ::mkfifo(native.constData(), 0600) == 0;
        case SpecialKind::socket: {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            if (native.size() >= static_cast<qsizetype>(sizeof(address.sun_path))) {
                return false;
            }
            std::memcpy(address.sun_path, native.constData(), static_cast<size_t>(native.size()));
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            const bool bound =
                fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
            if (fd >= 0) {
                ::close(fd);  // the socket file stays, with nobody behind it
            }
            return bound;
        }
        case SpecialKind::deviceLink:
            return ::symlink("/dev/zero", native.constData()) == 0;
        case SpecialKind::folder:
            return QDir().mkpath(path);
    }
    return false;
}

}  // namespace tovalu::test
