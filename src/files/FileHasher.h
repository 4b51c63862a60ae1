#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "files/File.h"

// The hash a file is matched by: MD5 (lower-case hex) of its first kHashedLength bytes, all of
// a shorter file, read through File::open whatever keeps the bytes.
class FileHasher {
public:
    static constexpr qint64 kHashedLength = 16777216;
    // The domain of a hash's error: the file could not be read. Whoever asked for the match
    // tells it from a failing service by this.
    static inline const QString errorDomain = QStringLiteral("QFileDevice");

    // Reads the file: never on the GUI thread. A file that fails part way is an error, never
    // the hash of what was read so far (it would be remembered for the file).
    static Result<QString> hash(const File& file);

    struct Hashed {
        Result<QString> hash;
        // The file's stamp from before it was read: a file changed while it is read is then
        // hashed again next time.
        std::optional<SourceStamp> stamp;
    };
    using HashedCallBack = std::function<void(const Hashed&)>;
    // Stamps and hashes the file on a worker; done gets the answer on the GUI thread, later
    // than the call, while the context lives. Call it from the GUI thread.
    static void hashInBackground(FileRef file, QObject* context, HashedCallBack done);
};
