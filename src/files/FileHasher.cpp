/*
 * Reads the start of a file through its own device and turns it into the hex hash it is matched
 * by. The same work can run on a worker, where the file's stamp is taken along with the hash.
 * Failures to open and to read both come back under errorDomain, so a caller needs to know only
 * that one domain.
 */
#include "files/FileHasher.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileDevice>
#include <algorithm>

#include "files/LocalPath.h"
#include "support/Background.h"

Result<QString> FileHasher::hash(const File& file) {
    Result<std::unique_ptr<QIODevice>> opened = file.open();
    if (!opened) {
        // The source's own reason; only the domain says what kind of failure it is.
        return Error(errorDomain, opened.error().code(), opened.error().description());
    }
    QIODevice& input = *opened.value();
    QCryptographicHash md5(QCryptographicHash::Md5);
    // Fed in pieces: the hashed part of a file never sits in memory whole.
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    qint64 left = kHashedLength;
    while (left > 0) {
        // Capped by what is left, so that short reads cannot carry the hash past kHashedLength.
        // Full reads take 16 rounds: 16777216 / 1048576.
        const qint64 got = input.read(chunk.data(), std::min<qint64>(chunk.size(), left));
        if (got < 0) {
            return Error(errorDomain, static_cast<int>(QFileDevice::ReadError),
                         QCoreApplication::translate("PathAccess", "无法读取“%1”：%2")
                             .arg(LocalPath::shown(file.url()), input.errorString()));
        }
        // The file ended before kHashedLength. An empty file gets the MD5 of no bytes, not an
        // error.
        if (got == 0) {
            break;
        }
        // Only the first got bytes are fresh; the rest of the chunk is uninitialized or left from
        // the round before.
        md5.addData(QByteArrayView(chunk.constData(), got));
        left -= got;
    }
    return QString::fromLatin1(md5.result().toHex());
}

void FileHasher::hashInBackground(FileRef file, QObject* context, HashedCallBack done) {
    Background::run(
        context,
        [file = std::move(file)] {
            // The Error() merely fills the field until the next line. The initializer takes the
            // stamp, so it must stay ahead of hash().
            Hashed hashed{Error(), file->stamp()};
            hashed.hash = hash(*file);
            return hashed;
        },
        [done = std::move(done)](const Hashed& hashed) { done(hashed); });
}
