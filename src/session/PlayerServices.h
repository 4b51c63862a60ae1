#pragma once

class DanmakuManager;
class MatchChoices;
class HistoryManager;
class LibraryStore;
class NetworkManager;
class Preferences;
class SubtitleManager;

// The managers the player screen works with, handed down by the application when it builds
// the screen, so that nothing below reaches for a global and a test can see what is used.
struct PlayerServices {
    Preferences& preferences;
    NetworkManager& network;
    DanmakuManager& danmaku;
    SubtitleManager& subtitles;
    HistoryManager& history;
    MatchChoices& choices;
    LibraryStore& library;

    // The process's own instances of each (made by the application).
    static PlayerServices shared();
};
