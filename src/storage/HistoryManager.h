#pragma once

#include <QHash>
#include <QString>

// How far each episode was watched (a fraction of its length), by episode id text,
// kept in QSettings (organisation and application "Tovalu") under storeKey.
class HistoryManager {
public:
    static HistoryManager& shared();
    static const QString storeKey;  // "TvlWatchTimeHistory"

    const QHash<QString, double>& storeObject();
    void saveWatchTime(const QString& key, double position);
    void removeWatchTime(const QString& key);
    // Forgets what was read, so that the next use reads the settings again (after another
    // process, or a new profile, changed them).
    void reload();

private:
    void load();
    void write();
    bool loaded_ = false;
    QHash<QString, double> storeObject_;
};
