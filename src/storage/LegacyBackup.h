#pragma once

#include <QString>

// Keeps a file the previous release wrote once its contents were brought into the library:
// renamed "<name>.imported" (or "<name>.imported-<n>" when that is taken), never deleted.
class LegacyBackup {
public:
    // The suffix a kept file or value gets.
    static inline const QString suffix = QStringLiteral(".imported");

    // Gives the new path, or the empty text when the file could not be renamed.
    static QString keep(const QString& path);
};
