#pragma once

#include <QString>
#include <QUrl>
#include <optional>

#include "support/Error.h"

// The hash of every file matched so far, keyed by the MD5 text of the file's URL, in the
// XML property list "fileHash.plist" directly in the cache directory. Entries never expire.
class FileHashCache {
public:
    static QString path();
    // The entry key: md5String of the URL in absolute, percent-encoded text form.
    static QString keyForUrl(const QUrl& url);

    // Absent when the file is missing or unreadable, or has no entry with a "hash". A file
    // that is not a hash cache (HashCachePlist) is moved aside with one diagnostic line.
    static std::optional<QString> hashForUrl(const QUrl& url);
    // Rewrites the whole list with the entry set to {"hash": hash}; an unreadable list is
    // replaced. The file is swapped in whole, so a crash never leaves half a list.
    // Gives the error when the list could not be written or the hash does not read back.
    static std::optional<Error> storeHash(const QUrl& url, const QString& hash);
};
