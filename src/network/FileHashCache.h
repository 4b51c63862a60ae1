#pragma once

#include <QString>
#include <QUrl>
#include <optional>

#include "storage/SourceStamp.h"
#include "support/Error.h"

class File;
class LibraryStore;

// The hash of every file matched so far, keyed by the MD5 text of the file's URL, kept in the
// library (LibraryStore) with the file's stamp (size and modification time, and an entity tag
// for a source that names one): a URL names a file only while it is unchanged, and a file
// replaced or re-encoded under the same name is a different episode. The stamps come from the
// File, whatever its source. The list the previous release kept ("fileHash.plist" in the
// cache directory) is brought in by the first lookup that finds it (HashCacheImport).
class FileHashCache {
public:
    explicit FileHashCache(LibraryStore& library) : library_(&library) {}

    // Where the previous release kept its list.
    static QString path();
    // The entry key: md5String of the URL in absolute, percent-encoded text form.
    static QString keyForUrl(const QUrl& url);

    // Absent when the library has no hash for the file, or the entry's stamp is not the
    // file's as it is now (an entry written before stamps were kept has none, so its file is
    // hashed again). An old list that is not a hash cache (HashCachePlist) is moved aside with
    // one diagnostic line.
    std::optional<QString> hashFor(const File& file);
    // The same for the file at the URL whose stamp is stampNow (taken by the caller, on a
    // worker where taking it asks a server).
    std::optional<QString> hashFor(const QUrl& url, const std::optional<SourceStamp>& stampNow);
    // The same for the file the URL names (FileManagers); absent for a scheme nobody serves.
    std::optional<QString> hashForUrl(const QUrl& url);
    // Sets the file's entry to the hash and the stamp of the file when it was hashed (take it
    // before reading, so a file changed meanwhile is hashed again next time); without a stamp
    // the entry is kept but never trusted. One transaction: a crash never leaves half an entry.
    // Gives the error when the entry could not be written or the hash does not read back.
    std::optional<Error> storeHash(const File& file, const QString& hash,
                                   const std::optional<SourceStamp>& stamp);
    // As above with the file's stamp as it is now.
    std::optional<Error> storeHash(const File& file, const QString& hash);
    // The same under the URL's key.
    std::optional<Error> storeHash(const QUrl& url, const QString& hash,
                                   const std::optional<SourceStamp>& stamp);
    // The same for the file the URL names (FileManagers), with its stamp as it is now.
    std::optional<Error> storeHash(const QUrl& url, const QString& hash);

private:
    // The library, with the previous release's list brought in first.
    LibraryStore& library() const;
    LibraryStore* library_;
};
