#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class EpisodeLoader;
class HistoryManager;
class QWidget;

// Where the user left each episode: written to the history when an item is left or the
// screen closes, and offered back by a prompt when the episode plays again. A prompt belongs
// to the item it was made for (the loader's generation): it neither shows nor seeks once the
// user has moved on.
class WatchPositionKeeper final : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        // The playing item's length in seconds, for the prompt's text.
        std::function<double()> length;
        // Takes the playing item back to a position (as a progress, 0 to 1) the user chose.
        std::function<void(double)> resume;
    };

    WatchPositionKeeper(HistoryManager& history, const EpisodeLoader* loader, QWidget* screen, Hooks hooks);

    // Keeps (or forgets, near the start or the end) the position, a progress, in the episode.
    void save(qint64 episodeId, double position);
    // Offers the episode's last position, if the history holds one, half a second from now.
    void offerResume(qint64 episodeId);
    // Shows the prompt for the playing item now.
    void showPrompt(double position);

signals:
    void promptShown(double position);

private:
    HistoryManager& history_;
    QPointer<const EpisodeLoader> loader_;
    QPointer<QWidget> screen_;
    Hooks hooks_;
};
