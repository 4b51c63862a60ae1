#pragma once

#include <QString>
#include <QStringList>

// Keeps a damaged file under a name of its own, "<name>.corrupt-<timestamp>", so that a fresh
// one can take its place and nothing the user had is deleted.
class CorruptFile {
public:
    // Moves the file aside; gives its new path, or the empty text when it could not be moved.
    // Companion files named "<path><suffix>" (a journal) move along under the same new name.
    static QString moveAside(const QString& path, const QStringList& companionSuffixes = {});
};
