#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "storage/LibraryItemStore.h"
#include "support/Error.h"

// Walks one library folder and its sub-folders for the videos the player opens (the player's
// own file-type rules), with each one's size and modification time. Hidden entries, special
// files and links to folders are left out. A share's folder (a webdav(s):// or smb:// address)
// is walked through its scheme's file manager, which must know the share's login by then; its
// videos keep the address's user. Reads the disk or the network: run it on a worker.
class LibraryScanner {
public:
    static inline const QString errorDomain = QStringLiteral("LibraryScanner");
    enum Code { folderMissing = 1, folderUnreadable = 2 };

    struct Result {
        QList<LibraryItemStore::Found> videos;
        // The folders walked (the watcher watches them), the root first.
        QStringList folders;
        // Sub-folders that could not be read: what the library knew under them stays.
        QStringList unreadable;
        // Set when the folder itself is gone or cannot be read: nothing was walked.
        std::optional<Error> error;
    };

    static Result scan(const QString& root);
    // Whether the library folder is a share's address rather than a path on the disk.
    static bool isShareFolder(const QString& root);
    // The error for a folder that is gone or cannot be read, named in the text.
    static Error error(Code code, const QString& folder);
};
