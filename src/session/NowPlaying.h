#pragma once

#include <QCoreApplication>
#include <QString>
#include <optional>

#include "danmaku/DanmakuTable.h"
#include "network/Match.h"
#include "session/EpisodeLoader.h"

// What the user is told about the playing item: its name (the matched episode's titles or the
// file name) and where its danmaku came from, with how many there are.
class NowPlaying {
    Q_DECLARE_TR_FUNCTIONS(NowPlaying)

public:
    // A new item: nothing known of its danmaku yet.
    void reset() { origin_ = EpisodeLoader::Origin::none, count_ = 0; }
    // The item's danmaku now come from origin (none when the table is empty).
    void noteDanmaku(EpisodeLoader::Origin origin, const DanmakuTable& table);

    // For the danmaku settings panel: "弹幕服务：<titles>（<id>），N 条", the local file, or none.
    QString sourceText(const std::optional<Match>& match, const QString& localFileName) const;
    // The top bar's text: the file name, and beside it what it was matched as.
    static QString barTitle(const std::optional<Match>& match, const QString& fileName);

    std::size_t count() const { return count_; }

private:
    EpisodeLoader::Origin origin_ = EpisodeLoader::Origin::none;
    std::size_t count_ = 0;
};
