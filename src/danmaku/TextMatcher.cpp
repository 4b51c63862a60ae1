#include "danmaku/TextMatcher.h"

#include <algorithm>
#include <deque>

TextMatcher::TextMatcher(const QStringList& needles) {
    for (qsizetype index = 0; index < needles.size(); ++index) {
        const QString& needle = needles[index];
        if (needle.isEmpty()) {
            continue;
        }
        int node = 0;
        for (const QChar c : needle) {
            const char16_t unit = c.unicode();
            int next = child(node, unit);
            if (next < 0) {
                next = static_cast<int>(nodes_.size());
                auto& edges = nodes_[static_cast<size_t>(node)].next;
                edges.insert(std::lower_bound(edges.begin(), edges.end(), std::make_pair(unit, 0)),
                             {unit, next});
                nodes_.emplace_back();
            }
            node = next;
        }
        Node& end = nodes_[static_cast<size_t>(node)];
        end.output = true;
        if (end.needle < 0) {
            end.needle = static_cast<int>(index);
        }
    }
    if (isEmpty()) {
        return;
    }
    rootNext_.assign(0x10000, 0);
    for (const auto& [unit, next] : nodes_[0].next) {
        rootNext_[unit] = next;
    }
    // Fail links breadth first, so a node's fail target is done before the node.
    std::deque<int> queue;
    for (const auto& edge : nodes_[0].next) {
        queue.push_back(edge.second);
    }
    while (!queue.empty()) {
        const int node = queue.front();
        queue.pop_front();
        for (const auto& [unit, next] : nodes_[static_cast<size_t>(node)].next) {
            int fail = nodes_[static_cast<size_t>(node)].fail;
            int target = child(fail, unit);
            while (target < 0 && fail != 0) {
                fail = nodes_[static_cast<size_t>(fail)].fail;
                target = child(fail, unit);
            }
            Node& n = nodes_[static_cast<size_t>(next)];
            n.fail = target < 0 || target == next ? 0 : target;
            const Node& failNode = nodes_[static_cast<size_t>(n.fail)];
            n.output = n.output || failNode.output;
            n.nextOutput = failNode.needle >= 0 ? n.fail : failNode.nextOutput;
            queue.push_back(next);
        }
    }
}

int TextMatcher::child(int node, char16_t unit) const {
    const auto& edges = nodes_[static_cast<size_t>(node)].next;
    const auto it = std::lower_bound(edges.begin(), edges.end(), std::make_pair(unit, 0));
    return it != edges.end() && it->first == unit ? it->second : -1;
}

int TextMatcher::step(int node, char16_t unit) const {
    int next = -1;
    while (node != 0 && (next = child(node, unit)) < 0) {
        node = nodes_[static_cast<size_t>(node)].fail;
    }
    return node == 0 ? rootNext_[unit] : next;
}

bool TextMatcher::containsAny(QStringView text) const {
    if (isEmpty()) {
        return false;
    }
    int node = 0;
    for (const QChar c : text) {
        node = step(node, c.unicode());
        if (nodes_[static_cast<size_t>(node)].output) {
            return true;
        }
    }
    return false;
}

void TextMatcher::forEachMatch(QStringView text, const std::function<void(int)>& found) const {
    if (isEmpty()) {
        return;
    }
    int node = 0;
    for (const QChar c : text) {
        node = step(node, c.unicode());
        if (!nodes_[static_cast<size_t>(node)].output) {
            continue;
        }
        for (int at = nodes_[static_cast<size_t>(node)].needle >= 0
                          ? node
                          : nodes_[static_cast<size_t>(node)].nextOutput;
             at != 0; at = nodes_[static_cast<size_t>(at)].nextOutput) {
            found(nodes_[static_cast<size_t>(at)].needle);
        }
    }
}
