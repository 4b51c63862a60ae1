/*
 * Looks sprites up by a key built from what shapes their pixels, and draws one only on a miss;
 * order_ holds the entries by last use and index_ points into it, so both must change together.
 */
#include "danmaku/render/DanmakuSpriteCache.h"

#include "danmaku/render/BaseDanmaku.h"

DanmakuSprite DanmakuSpriteCache::sprite(const BaseDanmaku& item, qreal devicePixelRatio) {
    // The font's key covers family, size, weight and style; the colour goes in with its alpha.
    const QString key = item.text() + QChar(0) + item.font().key() + QChar(0) +
                        QString::number(item.textColor().rgba(), 16) + QChar(0) +
                        QString::number(item.effectStyle()) + QChar(0) + QString::number(devicePixelRatio);
    if (const auto found = index_.constFind(key); found != index_.constEnd()) {
        // Splicing moves the node without copying it, so the iterator in index_ stays valid.
        order_.splice(order_.begin(), order_, found.value());
        return order_.front().second;
    }
    DanmakuSprite made = DanmakuSprite::make(item, devicePixelRatio);
    order_.emplace_front(key, made);
    index_.insert(key, order_.begin());
    // The capacity is at least 1, so the entry just added at the front is not evicted.
    while (static_cast<int>(order_.size()) > capacity_) {
        index_.remove(order_.back().first);
        order_.pop_back();
    }
    return made;
}

void DanmakuSpriteCache::clear() {
    order_.clear();
    index_.clear();
}
