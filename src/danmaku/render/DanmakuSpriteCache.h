#pragma once

#include <QHash>
#include <QString>
#include <list>
#include <utility>

#include "danmaku/render/DanmakuSprite.h"

class BaseDanmaku;

// Sprites drawn before, by what decides their pixels: text, font, colour, edge style and
// device pixel ratio. Danmaku repeat their texts often ("233", the same cheer from many
// viewers), and a repeat then costs no text layout and shares the pixels of the first. Holds
// at most capacity sprites; the least recently used goes first.
class DanmakuSpriteCache {
public:
    explicit DanmakuSpriteCache(int capacity = 512) : capacity_(capacity > 0 ? capacity : 1) {}

    DanmakuSprite sprite(const BaseDanmaku& item, qreal devicePixelRatio);

    int size() const { return static_cast<int>(order_.size()); }
    int capacity() const { return capacity_; }
    void clear();

private:
    using Entry = std::pair<QString, DanmakuSprite>;

    int capacity_;
    std::list<Entry> order_;  // most recently used first
    QHash<QString, std::list<Entry>::iterator> index_;
};
