#pragma once

#include <QString>
#include <QUrl>
#include <optional>

#include "storage/SourceStamp.h"
#include "support/Error.h"

class File;

// The hash of every file matched so far, keyed by the MD5 text of the file's URL, in the
// XML property list "fileHash.plist" directly in the cache directory. Entries never expire.
// Each entry keeps the file's size and modification time beside the hash ("size",
// "modified": decimal text, milliseconds since the epoch; "tag" for a source with an entity
// tag): a URL names a file only while it is unchanged, and a file replaced or re-encoded under
// the same name is a different episode. The stamps come from the File, whatever its source.
class FileHashCache {
public:
    static QString path();
    // The entry key: md5String of the URL in absolute, percent-encoded text form.
    static QString keyForUrl(const QUrl& url);

    // Absent when the list is missing or unreadable, has no entry with a "hash", or the
    // entry's stamp is not the file's as it is now (an entry written before stamps were kept
    // has none, so its file is hashed again). A file that is not a hash cache (HashCachePlist)
    // is moved aside with one diagnostic line.
    static std::optional<QString> hashFor(const File& file);
    // The same for the file the URL names (FileManagers); absent for a scheme nobody serves.
    static std::optional<QString> hashForUrl(const QUrl& url);
    // Rewrites the whole list with the entry set to the hash and the stamp of the file when
    // it was hashed (take it before reading, so a file changed meanwhile is hashed again next
    // time); without a stamp the entry is kept but never trusted. An unreadable list is
    // replaced. The file is swapped in whole, so a crash never leaves half a list.
    // Gives the error when the list could not be written or the hash does not read back.
    static std::optional<Error> storeHash(const File& file, const QString& hash,
                                          const std::optional<SourceStamp>& stamp);
    // As above with the file's stamp as it is now.
    static std::optional<Error> storeHash(const File& file, const QString& hash);
    // The same under the URL's key.
    static std::optional<Error> storeHash(const QUrl& url, const QString& hash,
                                          const std::optional<SourceStamp>& stamp);
    // The same for the file the URL names (FileManagers), with its stamp as it is now.
    static std::optional<Error> storeHash(const QUrl& url, const QString& hash);
};
