#pragma once

#include <memory>

#include "network/Comment.h"

class BaseDanmaku;

// Holds a copy of one entry and makes a new renderer item from it at every call, with the
// font size and speed preferences as they are at that moment.
class DanmakuFactory {
public:
    explicit DanmakuFactory(const Comment& comment);
    explicit DanmakuFactory(Comment&& comment);

    std::shared_ptr<BaseDanmaku> operator()() const;

    const Comment& comment() const { return comment_; }

private:
    Comment comment_;
};
