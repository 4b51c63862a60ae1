#pragma once

#include <memory>

#include "danmaku/Comment.h"

class BaseDanmaku;
class DanmakuManager;

// Holds a copy of one entry and makes a new renderer item from it at every call, in the
// manager's style (font size, speed) as it is at that moment. An entry that stands for
// several repeats of the same comment (count() > 1) shows as "text ×count".
class DanmakuFactory {
public:
    explicit DanmakuFactory(const Comment& comment, int count = 1);
    explicit DanmakuFactory(Comment&& comment, int count = 1);

    std::shared_ptr<BaseDanmaku> operator()(const DanmakuManager& manager) const;

    const Comment& comment() const { return comment_; }
    int count() const { return count_; }

    // What an item of a comment repeated count times says.
    static QString countedText(const QString& message, int count);

private:
    Comment comment_;
    int count_;
};
