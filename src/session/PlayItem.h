#pragma once

#include "files/File.h"

// One file opened in the player window, with the service's episode it was last played as.
class PlayItem {
public:
    explicit PlayItem(FileRef media, qint64 episodeId = 0) : media(std::move(media)), episodeId(episodeId) {}

    FileRef media;
    // 0: no episode (never matched, or played without the service's danmaku).
    qint64 episodeId = 0;
};
