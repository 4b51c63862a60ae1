#pragma once

#include <QString>

// QSettings guards its file with a QLockFile. A process killed while it took that lock can leave
// a lock file that names nobody (empty, or cut short), and QLockFile only calls such a file stale
// once it is 30 s old: the next write after a crash would hold the GUI thread that long. A live
// holder keeps an flock on its lock file from the moment it creates it, so a lock file that
// nobody holds that way was left by a dead process and can go.
class AbandonedLockFile {
public:
    // Removes the lock file at `path`, and the helper file QLockFile uses while it removes a
    // stale lock ("<path>.rmlock"), when no live process holds them. True when a file went.
    // An empty file younger than a tenth of a second may still be in its creator's hands: it
    // is looked at again once it is that old, so the call may wait that long.
    static bool remove(const QString& path);

    // The lock file QSettings uses for its file.
    static QString forSettingsFile(const QString& settingsFile) {
        return settingsFile + QStringLiteral(".lock");
    }
};
