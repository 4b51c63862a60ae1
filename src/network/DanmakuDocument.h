#pragma once

#include <QByteArray>
#include <vector>

#include "danmaku/Comment.h"
#include "support/Result.h"

// The comments of a danmaku file in either form the player reads: the XML of local danmaku
// files (LocalDanmakuReader), or the JSON of the service's comment answers, as the object with
// "comments" or as the bare list. Bytes from anywhere (a file the user dropped, an address):
// anything else, or a document holding no comment, is DanmakuError::parseError.
class DanmakuDocument {
public:
    static Result<std::vector<Comment>> read(QByteArray bytes);
};
