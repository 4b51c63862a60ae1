#pragma once

#include <QString>

#include "support/Result.h"

class File;

// The hash a match request sends for a file, for callers that need it before or without one
// (a choice remembered by hash): the same rule as NetworkManager::matchWithFile.
class FileHashLookup {
public:
    // From the file-hash cache when the fastMatch preference is on and the file is known, with
    // no read; otherwise NetworkManager::fileHash, whose hash then goes into the cache (a cache
    // that cannot be written costs one diagnostic line, not the hash), so that a match that
    // follows with fastMatch on reads nothing. The error is the one that kept the file from
    // being read. Runs on the caller's thread and reads up to 16 MiB when the cache is not used.
    static Result<QString> hashForFile(const File& file);
};
