#pragma once

#include <QObject>
#include <QPointer>

class EpisodeLoader;
class HistoryManager;

// Where the user left each episode: written to the history when an item is left or playback
// ends, and offered back when the episode plays again. An offer belongs to the item it was made
// for (the loader's generation): it is not made once the user has moved on, and whoever shows
// it checks isCurrent() before taking the user back.
class WatchPositionKeeper final : public QObject {
    Q_OBJECT

public:
    WatchPositionKeeper(HistoryManager& history, const EpisodeLoader* loader, QObject* parent = nullptr);

    // Keeps (or forgets, near the start or the end) the position, a progress, in the episode.
    void save(qint64 episodeId, double position);
    // Offers the episode's last position, if the history holds one, half a second from now:
    // long enough for the picture to come first.
    void offerResume(qint64 episodeId);
    // Whether the item of generation is still the one loaded.
    bool isCurrent(quint64 generation) const;

signals:
    // The playing item may go back to position (a progress, 0 to 1); generation names the item.
    void resumeOffered(double position, quint64 generation);

private:
    HistoryManager& history_;
    QPointer<const EpisodeLoader> loader_;
};
