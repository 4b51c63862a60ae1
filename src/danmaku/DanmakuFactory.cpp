/*
 * Has the manager make each item from the held comment, with any repeat count written into the
 * text.
 */
#include "danmaku/DanmakuFactory.h"

#include <utility>

#include "danmaku/DanmakuManager.h"

DanmakuFactory::DanmakuFactory(const Comment& comment, int count) : comment_(comment), count_(count) {}

DanmakuFactory::DanmakuFactory(Comment&& comment, int count) : comment_(std::move(comment)), count_(count) {}

std::shared_ptr<BaseDanmaku> DanmakuFactory::operator()(const DanmakuManager& manager) const {
    if (count_ > 1) {
        // Changing a copy keeps comment_ bare, so a second call doesn't append the count again.
        Comment counted = comment_;
        counted.message = countedText(comment_.message, count_);
        return manager.makeItem(counted);
    }
    return manager.makeItem(comment_);
}

QString DanmakuFactory::countedText(const QString& message, int count) {
    // "233" with 3 gives "233 ×3"; 1, 0 or less leaves it unchanged.
    return count > 1 ? message + QStringLiteral(" ×") + QString::number(count) : message;
}
