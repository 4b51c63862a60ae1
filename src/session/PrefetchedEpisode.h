#pragma once

#include <QList>

#include "danmaku/Comment.h"
#include "network/Match.h"

// An item's episode and its comments, had from the service before the item started.
struct PrefetchedEpisode {
    Match match;
    QList<Comment> comments;
};
