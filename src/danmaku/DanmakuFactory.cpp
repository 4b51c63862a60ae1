#include "danmaku/DanmakuFactory.h"

#include <utility>

#include "danmaku/DanmakuManager.h"

DanmakuFactory::DanmakuFactory(const Comment& comment) : comment_(comment) {}

DanmakuFactory::DanmakuFactory(Comment&& comment) : comment_(std::move(comment)) {}

std::shared_ptr<BaseDanmaku> DanmakuFactory::operator()() const {
    return DanmakuManager::shared().makeItem(comment_);
}
