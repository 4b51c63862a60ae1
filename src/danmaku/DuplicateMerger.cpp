/*
 * Lays the table's comments out in time order, then walks them once, adding each unblocked one to
 * the latest group for its folded text or starting a group with it. Each group finally becomes one
 * factory, filed under the second of its first comment. Entries and groups hold pointers into the
 * input table rather than comments of their own.
 */
#include "danmaku/DuplicateMerger.h"

#include <QHash>
#include <algorithm>
#include <vector>

#include "danmaku/DanmakuFilter.h"
#include "danmaku/TextFolding.h"

DanmakuTable DuplicateMerger::merge(const DanmakuTable& table, const DanmakuFilter* filter) {
    // Every comment in time order; within a second the table's order breaks ties.
    std::vector<quint64> seconds;
    seconds.reserve(table.size());
    size_t total = 0;
    for (const auto& [second, factories] : table) {
        seconds.push_back(second);
        total += factories.size();
    }
    std::sort(seconds.begin(), seconds.end());
    struct Entry {
        quint64 second;
        const Comment* comment;
    };
    std::vector<Entry> comments;
    comments.reserve(total);
    for (const quint64 second : seconds) {
        const std::vector<DanmakuFactory>& factories = table.at(second);
        const size_t from = comments.size();
        for (const DanmakuFactory& factory : factories) {
            comments.push_back({second, &factory.comment()});
        }
        std::stable_sort(comments.begin() + static_cast<std::ptrdiff_t>(from), comments.end(),
                         [](const Entry& a, const Entry& b) { return a.comment->time < b.comment->time; });
    }

    struct Group {
        quint64 second;
        const Comment* first;
        int count;
    };
    std::vector<Group> groups;
    QHash<QString, size_t> open;  // folded text to its latest group
    open.reserve(static_cast<qsizetype>(total));
    for (const auto& [second, comment] : comments) {
        if (filter && filter->blocks(*comment)) {
            continue;
        }
        const QString key = TextFolding::foldTrimmed(comment->message);
        auto it = open.find(key);
        // The window runs from the group's first comment, not its latest: the same text at 0, 15
        // and 25 seconds gives a group of two and a new one at 25. A gap of exactly 20 still
        // joins.
        if (it != open.end() && comment->time - groups[*it].first->time <= kWindow) {
            ++groups[*it].count;
            continue;
        }
        // The size is the index of the group pushed next. The insert replaces an older group under
        // this key, whose count is then final.
        open.insert(key, groups.size());
        groups.push_back({second, comment, 1});
    }

    DanmakuTable merged;
    for (const Group& group : groups) {
        // Grouped in time order, so each second's list keeps that order.
        merged[group.second].emplace_back(*group.first, group.count);
    }
    return merged;
}
