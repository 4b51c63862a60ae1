#pragma once

class LibraryStore;
class Store;

// Brings the match choices the previous release kept in the key-value store (one value per
// file hash under "matchChoice/<hash>") into the library in one transaction, and keeps each
// value under "matchChoice.imported/<hash>". A value that is no choice is brought in as it is,
// so that reading it says so as before and the next choice replaces it; a value of a kind no
// choice was ever kept in (a number) is only kept aside, with one line.
class LegacyChoiceImport {
public:
    // Does nothing (one index lookup) when there is no such value. True when nothing is left
    // to do.
    static bool run(LibraryStore& library, Store& store);
};
