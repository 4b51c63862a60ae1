#pragma once

#include <QString>
#include <QUrl>
#include <optional>

#include "storage/MatchChoice.h"

class LibraryStore;
class Store;

// The user's own match choice for each file, by the file's hash, kept in the library so that
// the next opening of the file uses it without asking the service; beside it the service's
// automatic match of each file. Every read goes to the library. The choices the previous
// release kept in the key-value store under "matchChoice/<hash>" are brought in by the first
// read that finds them (LegacyChoiceImport).
class MatchChoices {
public:
    static MatchChoices& shared();
    MatchChoices(LibraryStore& library, Store& legacyStore);

    // Where the previous release kept the choice for the hash.
    static QString storeKey(const QString& fileHash);

    // Absent when nothing is stored for the hash, the hash is empty, or the stored value is not
    // a choice: that prints one diagnostic line and leaves the value where it is (the next
    // remember replaces it).
    std::optional<MatchChoice> choiceFor(const QString& fileHash) const;
    // Replaces what was stored for the hash. False for an empty hash, an episode choice
    // without an episode id, or a library that cannot be written.
    bool remember(const QString& fileHash, const MatchChoice& choice);
    void forget(const QString& fileHash);

    // Keeps the match the service gave for the file by itself; it never stands in for a choice.
    bool recordAutomatic(const QUrl& file, const MatchChoice& match);

private:
    void importLegacy() const;
    LibraryStore* library_;
    Store* legacyStore_;
};
