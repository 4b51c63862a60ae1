#pragma once

#include <QHash>
#include <QString>

class LibraryStore;

// How far each episode was watched (a fraction of its length), by episode id text, kept in
// the library (LibraryStore). The history the previous release kept in QSettings under
// storeKey is brought in when it is first read (LegacyHistoryImport).
class HistoryManager {
public:
    static HistoryManager& shared();
    static const QString storeKey;  // "TvlWatchTimeHistory", where the previous release kept it

    explicit HistoryManager(LibraryStore& library);

    const QHash<QString, double>& storeObject();
    void saveWatchTime(const QString& key, double position);
    void removeWatchTime(const QString& key);
    // Forgets what was read, so that the next use reads the library again (after another
    // process, or a new profile, changed it).
    void reload();

private:
    void load();
    LibraryStore* library_;
    bool loaded_ = false;
    QHash<QString, double> storeObject_;
};
