/*
 * Keeps the list and its URL set in step: add and remove change both, so a URL is listed at most
 * once. setCurrent clears the end flag, observe turns reported positions into calls of reachEnd,
 * and reachEnd sets the flag before the play mode picks the item through next.
 */
#include "media/PlayQueue.h"

#include <algorithm>

namespace {
bool sameUrl(const FileRef& a, const FileRef& b) {
    return a && b && a->url() == b->url();
}
}  // namespace

bool PlayQueue::add(const FileRef& item) {
    if (!item) return false;
    // The set answers "listed already?" at once: a folder of tens of thousands of files is
    // added in time linear in its size, not quadratic.
    if (urls_.contains(item->url())) return false;
    urls_.insert(item->url());
    items_.push_back(item);
    return true;
}

std::size_t PlayQueue::add(const FileList& items) {
    std::size_t added = 0;
    items_.reserve(items_.size() + items.size());
    urls_.reserve(static_cast<qsizetype>(items_.size() + items.size()));
    for (const FileRef& item : items) {
        if (add(item)) ++added;
    }
    return added;
}

void PlayQueue::remove(const FileRef& item) {
    if (!item) return;
    if (!urls_.remove(item->url())) return;
    std::erase_if(items_, [&](const FileRef& entry) { return sameUrl(entry, item); });
}

bool PlayQueue::setCurrent(const FileRef& item) {
    if (!item) return false;
    const bool added = add(item);
    // Set even when the URL was already listed, so current_ may be another object than the listed
    // entry.
    current_ = item;
    endReached_ = false;
    return added;
}

FileRef PlayQueue::next(bool wrap) const {
    if (items_.empty() || !current_) return nullptr;
    // Matched by URL, since current_ need not be the listed object.
    const auto at = std::find_if(items_.begin(), items_.end(),
                                 [&](const FileRef& entry) { return sameUrl(entry, current_); });
    if (at == items_.end()) return nullptr;
    if (at + 1 != items_.end()) return *(at + 1);
    return wrap ? items_.front() : nullptr;
}

FileRef PlayQueue::reachEnd() {
    if (endReached_) return nullptr;
    // Set before the mode is read: a pass that names nothing is used up too.
    endReached_ = true;
    switch (playMode_) {
        case PlayMode::playOnce:
            return nullptr;
        case PlayMode::autoPlayNext:
            return next(false);
        case PlayMode::repeatCurrentItem:
            return current_;
        case PlayMode::repeatList:
            return next(true);
    }
    return nullptr;
}

FileRef PlayQueue::observe(double progress) {
    // Positions 0.995 then 1.0 name one item; dropping to 0.5 lets 0.99 name one again.
    if (progress >= endFlagProgress) return reachEnd();
    endReached_ = false;
    return nullptr;
}
