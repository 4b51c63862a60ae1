#pragma once

#include <QSet>
#include <QUrl>

#include "files/File.h"
#include "media/PlayMode.h"

// The play list, the current item and what follows an item's end: the entry each play mode
// names next, asked for once per pass through the end. No libVLC here: the engine reports
// where playback stands and acts on the answer.
class PlayQueue {
public:
    // At or past this position (0…1) an item counts as ended.
    static constexpr double endFlagProgress = 0.99;

    const FileList& items() const { return items_; }
    FileRef current() const { return current_; }

    // Appends unless an entry with the same URL is listed; says whether it did.
    bool add(const FileRef& item);
    // Appends each in turn, as add(item) does; says how many were listed.
    std::size_t add(const FileList& items);
    bool contains(const QUrl& url) const { return urls_.contains(url); }
    // Removes every entry with the item's URL; the current item stays as it is.
    void remove(const FileRef& item);
    // Lists the item (once per URL) and makes it current, its end still to come; says whether
    // the list grew.
    bool setCurrent(const FileRef& item);

    // The entry after the current item; past the last one the first with wrap, else none.
    // None when the current item is not listed.
    FileRef next(bool wrap) const;

    PlayMode playMode() const { return playMode_; }
    void setPlayMode(PlayMode mode) { playMode_ = mode; }

    // The end of the current item: the item its play mode names next, the first time in a pass
    // through the end; none after that, and none when the mode names nothing.
    FileRef reachEnd();
    // Where playback stands (0…1, 1 once libVLC said the item ended). At or past the end mark
    // it is the end (see reachEnd); back before it, the end may come again.
    FileRef observe(double progress);

private:
    FileList items_;
    // The URLs of items_, one each.
    QSet<QUrl> urls_;
    FileRef current_;
    PlayMode playMode_ = PlayMode::autoPlayNext;
    // Every evaluation past the end mark reaches the end again (the ended event, then the
    // stall timer a second later); the next item is asked for once.
    bool endReached_ = false;
};
