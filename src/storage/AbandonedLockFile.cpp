#include "storage/AbandonedLockFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <chrono>

namespace {

// A live creator takes its flock and writes its record right after creating the file; an
// empty file older than this was never written.
constexpr std::chrono::milliseconds kCreationWindow{100};

bool removeOne(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool removed = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        QFileInfo info(path);
        const qint64 age = info.lastModified().msecsTo(QDateTime::currentDateTime());
        bool abandoned = true;
        if (info.size() == 0 && age >= 0 && age < kCreationWindow.count()) {
            // A creator still alive writes its record now, although our flock made its own fail.
            QThread::msleep(static_cast<unsigned long>(kCreationWindow.count() - age));
            info.refresh();
            abandoned = info.size() == 0;
        }
        removed = abandoned && ::unlink(native.constData()) == 0;
    }
    ::close(fd);
    return removed;
}

}  // namespace

bool AbandonedLockFile::remove(const QString& path) {
    const bool helper = removeOne(path + QStringLiteral(".rmlock"));
    const bool lock = removeOne(path);
    return helper || lock;
}
