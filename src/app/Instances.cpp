// The process's one instance of each service, built here and nowhere else: the layers below
// declare their shared() accessors but take what they use by constructor, so that a screen or
// a test can hand them other instances. Each is made on its first use, after what it uses.
#include "danmaku/DanmakuManager.h"
#include "files/FileManagers.h"
#include "files/LocalFileManager.h"
#include "media/SubtitleManager.h"
#include "network/NetworkManager.h"
#include "session/PlayerServices.h"
#include "storage/CacheManager.h"
#include "storage/HistoryManager.h"
#include "storage/LibraryStore.h"
#include "storage/MatchChoices.h"
#include "storage/Preferences.h"
#include "storage/Store.h"

Store& Store::shared() {
    static Store store(defaultDirectory());
    return store;
}

Preferences& Preferences::shared() {
    static Preferences& preferences = []() -> Preferences& {
        Store& store = Store::shared();
        // Another process (tovalu-prefs, a second window's process) may change the file.
        store.watchOtherWriters();
        static Preferences made(store);
        return made;
    }();
    return preferences;
}

LibraryStore& LibraryStore::shared() {
    static LibraryStore library(Store::defaultDirectory());
    return library;
}

CacheManager& CacheManager::shared() {
    static CacheManager cache(Preferences::shared());
    return cache;
}

HistoryManager& HistoryManager::shared() {
    static HistoryManager history(LibraryStore::shared());
    return history;
}

MatchChoices& MatchChoices::shared() {
    static MatchChoices choices(LibraryStore::shared(), Store::shared());
    return choices;
}

LocalFileManager& LocalFileManager::shared() {
    return FileManagers::local();
}

NetworkManager& NetworkManager::shared() {
    static NetworkManager network(Preferences::shared(), CacheManager::shared(), LibraryStore::shared());
    return network;
}

DanmakuManager& DanmakuManager::shared() {
    static DanmakuManager danmaku(Preferences::shared());
    return danmaku;
}

SubtitleManager& SubtitleManager::shared() {
    static SubtitleManager subtitles;
    return subtitles;
}

PlayerServices PlayerServices::shared() {
    return {Preferences::shared(),     NetworkManager::shared(), DanmakuManager::shared(),
            SubtitleManager::shared(), HistoryManager::shared(), MatchChoices::shared(),
            LibraryStore::shared()};
}
