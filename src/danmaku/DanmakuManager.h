#pragma once

#include <QFont>
#include <QList>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

#include "danmaku/Comment.h"
#include "danmaku/DanmakuStyle.h"
#include "danmaku/DanmakuTable.h"
#include "files/FileManagerProtocol.h"
#include "support/Result.h"

class BaseDanmaku;
class File;
class Preferences;
class QObject;

// Turns danmaku entries into renderer items grouped by second, and reads the local
// danmaku files that belong to a video. Its one state is the danmaku style, taken from the
// preferences when one of its values changes; the operations are synchronous.
class DanmakuManager {
public:
    using CacheCompletion = std::function<void(const Result<QUrl>&)>;

    // Life of a top or bottom item, seconds.
    static constexpr double kFixedLifeTime = 3.0;

    static DanmakuManager& shared();

    // Follows the preferences given.
    explicit DanmakuManager(Preferences& preferences);
    ~DanmakuManager();
    DanmakuManager(const DanmakuManager&) = delete;
    DanmakuManager& operator=(const DanmakuManager&) = delete;

    // The style items are made with now. Read and refreshed on the GUI thread.
    const DanmakuStyle& style() const { return style_; }

    // The system font at a size in points of the view (what the font size preference means).
    static QFont danmakuFont(double size);

    // Entries keyed by their time truncated toward zero (a time in (-1, 0) goes to 0), in
    // list order within a second. Entries whose time is not a finite number, is -1 or
    // below, or is past the largest key are left out.
    DanmakuTable makeDanmakuTable(const QList<Comment>& comments) const;
    DanmakuTable makeDanmakuTable(std::vector<Comment>&& comments) const;

    // A new renderer item for the entry in the style of the moment (its font, and its speed
    // for a scrolling item): a ScrollDanmaku for a normal entry, a FixedDanmaku at the bottom or
    // top, living kFixedLifeTime, for the others. Its time is the entry's. Reads no preference.
    std::shared_ptr<BaseDanmaku> makeItem(const Comment& comment) const;

    // Reads a danmaku file: the file's read error, DanmakuError::parseError when it is not
    // XML, an empty table when it holds no entries. It reads the file: off the GUI thread.
    Result<DanmakuTable> parseLocalDanmaku(const File& file) const;
    // The same for a file on the local disk (a cached copy).
    Result<DanmakuTable> parseLocalDanmaku(const QUrl& url) const;

    // Copies the file, read through its own open(), into the cache folder, named by the MD5
    // of its absolute URL (with scheme and percent escapes) without extension, written
    // atomically. A copy already there is used as it is while the source keeps the stamp it
    // had when copied (or is gone); otherwise it is made again. Calls the completion before
    // returning, with the copy's URL or the read or write error: a special file (FIFO,
    // socket, device) is refused, never waited on. It reads the disk: call it off the GUI thread.
    void cacheLocalDanmaku(const File& file, const CacheCompletion& completion) const;

    // The danmaku files beside the video, as the video's own file manager finds them.
    void findCustomDanmakuWithMedia(const File& media, const FilesCompletion& completion) const;

private:
    DanmakuStyle style_;
    // Holds the style's connection to the preferences while this lives.
    std::unique_ptr<QObject> context_;
};
