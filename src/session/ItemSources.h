#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include "files/File.h"
#include "session/PlayerServices.h"
#include "support/Error.h"

struct DanmakuSource;
class DanmakuSourceList;
class EpisodeLoader;
class PlayingDanmaku;

// The playing item's danmaku sources bound to its road and to what is shown: the matched
// episode and a danmaku file beside the video join the list as the road delivers them, what
// the user adds joins while the item plays, and the union of the list is what the playing
// danmaku hand over from then on. What the user set for a file is kept for it; a new item
// gets back what was kept, or is offered the episode before's offsets.
//
// Made after the road's own handlers are connected, so that the union, once made, stays what
// the feeder hands over. Everything runs on the GUI thread.
class ItemSources final : public QObject {
    Q_OBJECT

public:
    ItemSources(const PlayerServices& services, EpisodeLoader* loader, PlayingDanmaku* danmaku,
                QObject* parent = nullptr);

    DanmakuSourceList* list() const { return list_; }

    // A new item starts with no source.
    void itemChanged(const FileRef& file);
    // A danmaku file (XML or JSON) as one more source of the playing item.
    void addFile(const FileRef& file);
    // Danmaku files dropped or opened while an item plays become its sources; false when the
    // urls are anything else.
    bool addUrls(const QList<QUrl>& urls);

signals:
    // A file the user picked plays with the item.
    void localDanmakuLoaded();
    void notice(const QString& text);
    void failed(const Error& error);
    // The user changed what is shown: the blocked ones are to be counted again.
    void countNeeded();

private:
    void connectRoad();
    void remember();

    PlayerServices services_;
    EpisodeLoader* loader_;
    PlayingDanmaku* danmaku_;
    DanmakuSourceList* list_;
};
