#pragma once

#include <QString>
#include <optional>

#include "storage/MatchChoice.h"

class Store;

// The user's own match choice for each file, by the file's hash, kept in the key-value store
// under "matchChoice/<hash>" so that the next opening of the file uses it without asking the
// service. Every read goes to the store.
class MatchChoices {
public:
    // Over Store::shared(), made on first use.
    static MatchChoices& shared();
    explicit MatchChoices(Store& store);

    static QString storeKey(const QString& fileHash);

    // Absent when nothing is stored for the hash, the hash is empty, or the stored value is not
    // a choice: that prints one diagnostic line and leaves the value where it is (the next
    // remember replaces it).
    std::optional<MatchChoice> choiceFor(const QString& fileHash) const;
    // Replaces what was stored for the hash. False for an empty hash, an episode choice
    // without an episode id, or a store that cannot be written.
    bool remember(const QString& fileHash, const MatchChoice& choice);
    void forget(const QString& fileHash);

private:
    Store* store_;
};
