#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// The size and modification time of a file that a cached copy was made from, recorded in a
// small file beside the copy ("<copy>.source"). A copy whose source no longer has the
// recorded stamp is out of date: the source was fixed or replaced since. A source that names
// its content by an entity tag (a server's ETag) gives that too; the tag then counts with the
// rest.
struct SourceStamp {
    qint64 size = 0;
    qint64 modifiedMSecs = 0;  // since the epoch, UTC
    QString tag = {};          // empty for a file on a disk

    // The stamp of the file as it is now; none when it is not a readable regular file.
    static std::optional<SourceStamp> of(const QString& path);
    // The stamp recorded beside the copy; none when there is none or it cannot be read.
    static std::optional<SourceStamp> recordedFor(const QString& copyPath);
    // Whether the copy exists and stands for the source: made from the source as it is now
    // (sourceNow, none when it cannot be stamped), or the source is gone and the copy is all
    // there is. A copy without a stamp (made before stamps were kept) is out of date.
    static bool copyIsCurrent(const std::optional<SourceStamp>& sourceNow, bool sourceGone,
                              const QString& copyPath);

    // Records this stamp beside the copy, written atomically; false when it cannot be.
    // Record only once the copy itself is complete, so a stamp never vouches for a partial
    // or older copy.
    bool recordFor(const QString& copyPath) const;

    bool operator==(const SourceStamp&) const = default;
};
