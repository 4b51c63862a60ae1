#pragma once

#include <QString>

class LibraryStore;

// Brings the hash cache the previous release kept ("fileHash.plist" in the cache folder)
// into the library, in one transaction, and keeps the file as "fileHash.plist.imported".
// What the list holds wins over the library's rows: a list that is there was written after
// the last import (by that release run again), or the import was killed before the rename.
//
// A list that is not a hash cache is moved aside as "fileHash.plist.corrupt-<timestamp>" with
// one line on the standard error, as the cache always did, and nothing is imported from it;
// a list that cannot be read stays where it is, with one line, until a later run.
class HashCacheImport {
public:
    static QString legacyPath();
    // Does nothing (one file check) when there is no list. True when nothing is left to do.
    static bool run(LibraryStore& library, const QString& path = legacyPath());
};
