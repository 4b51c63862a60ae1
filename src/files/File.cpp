/*
 * Builds the two shared calls of File on its virtual ones, so a new source gets them without code
 * of its own. The search for companions is passed to the file's manager. Reading takes a device
 * from open(), which lives for that one call only, and gathers its bytes in pieces.
 */
#include "files/File.h"

#include <QCoreApplication>
#include <QFileDevice>
#include <QIODevice>
#include <algorithm>

#include "files/FileManagerProtocol.h"
#include "files/LocalPath.h"

void File::companions(CompanionKind kind, const FilesCompletion& completion) const {
    fileManager().companionFiles(*this, kind, completion);
}

Result<QByteArray> File::readBytes(qint64 maxBytes) const {
    Result<std::unique_ptr<QIODevice>> device = open();
    if (!device) {
        return device.error();
    }
    QIODevice& input = *device.value();
    QByteArray bytes;
    // The size only saves reallocations; the loop below finds the real end by itself, so a file
    // that grows or shrinks meanwhile does no harm here.
    if (!input.isSequential() && input.size() > 0) {
        bytes.reserve(static_cast<qsizetype>(maxBytes < 0 ? input.size() : std::min(input.size(), maxBytes)));
    }
    constexpr qint64 kChunk = 1 << 20;
    for (;;) {
        // With maxBytes at 1500000 and full reads, the passes want 1048576, then 451424, then 0
        // bytes, which ends the loop.
        const qint64 want = maxBytes < 0 ? kChunk : std::min<qint64>(kChunk, maxBytes - bytes.size());
        if (want <= 0) {
            break;
        }
        const qsizetype at = bytes.size();
        bytes.resize(at + want);
        const qint64 got = input.read(bytes.data() + at, want);
        if (got < 0) {
            // Half the bytes would pass for the whole file.
            return Error(QStringLiteral("QFileDevice"), static_cast<int>(QFileDevice::ReadError),
                         QCoreApplication::translate("PathAccess", "无法读取“%1”：%2")
                             .arg(LocalPath::shown(url()), input.errorString()));
        }
        // Drops the part of the piece that read() left unfilled. A short read does not end the
        // loop, only one of 0 bytes does.
        bytes.resize(at + got);
        if (got == 0) {
            break;
        }
    }
    return bytes;
}
