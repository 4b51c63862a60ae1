#pragma once

class LibraryStore;

// Brings the watch history the previous release kept in the per-user settings (organisation
// and application "Tovalu", key "TvlWatchTimeHistory": a map from episode id text to a
// number) into the library in one transaction, and keeps the map under
// "TvlWatchTimeHistory.imported". A value that is no such map is moved aside to
// "TvlWatchTimeHistory.corrupt-<timestamp>" with one line, and nothing is imported from it.
class LegacyHistoryImport {
public:
    // Does nothing when the settings hold no history. True when nothing is left to do.
    static bool run(LibraryStore& library);
};
