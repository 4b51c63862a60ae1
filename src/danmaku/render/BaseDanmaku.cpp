/*
 * Setters store the new value and then run the callback of the engine that shows the item; a
 * changed font also raises the version, while a new time leaves it alone.
 */
#include "danmaku/render/BaseDanmaku.h"

#include <utility>

BaseDanmaku::BaseDanmaku(QString text, QColor textColor, QFont font, int effectStyle)
    : text_(std::move(text)),
      textColor_(std::move(textColor)),
      font_(std::move(font)),
      effectStyle_(effectStyle) {}

BaseDanmaku::~BaseDanmaku() = default;

void BaseDanmaku::setFont(const QFont& font) {
    if (font == font_) {
        return;
    }
    font_ = font;
    markChanged();
}

void BaseDanmaku::setTime(double time) {
    time_ = time;
    if (changedCallBack_) {
        changedCallBack_();
    }
}

void BaseDanmaku::markChanged() {
    ++version_;
    if (changedCallBack_) {
        changedCallBack_();
    }
}
