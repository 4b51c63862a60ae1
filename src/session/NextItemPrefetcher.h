#pragma once

#include <QObject>
#include <QUrl>
#include <optional>

#include "files/File.h"
#include "session/PlayerServices.h"
#include "session/PrefetchedEpisode.h"

class MediaPlayer;

// Gets the next item ready while the current one plays: the item the play mode names next is
// hashed (on a worker), matched, and its episode's comments downloaded (into the comment cache,
// and kept here), so that when it starts no request waits on the service.
//
// It is the least of the work: it begins only when asked (the session asks once the playing
// item's own road has ended), one item at a time. A choice the user made for the file before
// is followed; an uncertain match, a failure or no next item leave nothing (the item then takes
// its usual road, and a window asks the user only when it starts). A change of the play list,
// the play mode or the playing item drops what is on its way: the answers of requests already
// sent are not taken.
//
// Everything runs on the GUI thread.
class NextItemPrefetcher final : public QObject {
    Q_OBJECT

public:
    NextItemPrefetcher(PlayerServices services, const MediaPlayer* player, QObject* parent = nullptr);

    // Gets the item after the current one by the play mode ready, unless it is already (or
    // being) got ready.
    void prefetch();
    // Whatever is on its way or ready is dropped (the list, the mode or the item changed).
    void drop();
    // The episode got ready for file, taken (once); absent when it is not that file's.
    std::optional<PrefetchedEpisode> take(const FileRef& file);

    // The item being got ready or ready; empty when none.
    QUrl target() const { return target_; }
    bool isReady() const { return ready_.has_value(); }

signals:
    // The next item's episode and comments are ready.
    void ready(const QUrl& url);

private:
    // The item the play mode starts after the current one; none when it repeats the current
    // one or stops.
    FileRef nextItem() const;
    void fetchComments(quint64 generation, const Match& match);

    PlayerServices services_;
    const MediaPlayer* player_;
    quint64 generation_ = 0;
    QUrl target_;
    std::optional<PrefetchedEpisode> ready_;
};
