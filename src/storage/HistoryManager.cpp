/*
 * Serves watch positions from a copy in memory that is filled on first use; writes change that
 * copy and then the library. Each access goes through load() first, so a change is never made to a
 * copy that is yet to be read.
 */
#include "storage/HistoryManager.h"

#include "storage/LegacyHistoryImport.h"
#include "storage/LibraryStore.h"

const QString HistoryManager::storeKey = QStringLiteral("TvlWatchTimeHistory");

HistoryManager::HistoryManager(LibraryStore& library) : library_(&library) {}

const QHash<QString, double>& HistoryManager::storeObject() {
    load();
    return storeObject_;
}

void HistoryManager::saveWatchTime(const QString& key, double position) {
    load();
    storeObject_.insert(key, position);
    library_->saveWatchPosition(key, position);
}

void HistoryManager::removeWatchTime(const QString& key) {
    load();
    storeObject_.remove(key);
    library_->removeWatchPosition(key);
}

void HistoryManager::reload() {
    loaded_ = false;
    storeObject_.clear();
}

void HistoryManager::load() {
    if (loaded_) {
        return;
    }
    loaded_ = true;
    // The import has to come before the read, or the positions it brings in would be absent from
    // the copy until reload().
    LegacyHistoryImport::run(*library_);
    storeObject_ = library_->watchPositions();
}
