#pragma once

#include <QString>
#include <QStringList>

// The files played last, newest first, kept in the per-user defaults (QSettings, organisation
// and application "Tovalu") under storeKey so that the next run lists them too. Read afresh at
// every use: another player may have added one meanwhile.
class RecentFiles {
public:
    static const QString storeKey;  // "TvlRecentFiles"
    static constexpr int kMaxCount = 10;

    // Absolute paths (or a share's file as its address and user, never a password), newest
    // first, at most kMaxCount. A stored value that is not a list of texts reads as none and is
    // replaced by the next add.
    QStringList paths() const;
    // Puts path first, once; the oldest beyond kMaxCount go. An empty path changes nothing.
    void add(const QString& path);
    void clear();

private:
    void write(const QStringList& paths);
};
