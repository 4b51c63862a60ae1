/*
 * Finds many needles in one pass over a text with an Aho-Corasick automaton. The constructor
 * builds a trie, links each node to its longest proper suffix that is also in the trie, then tries
 * to flatten both into a table of moves. The searches take one move per UTF-16 unit, from the
 * table when there is one and otherwise along edges and fail links. Node 0 is the root and also
 * serves as "none" in the output chains.
 */
#include "danmaku/TextMatcher.h"

#include <algorithm>
#include <deque>

TextMatcher::TextMatcher(const QStringList& needles) {
    for (qsizetype index = 0; index < needles.size(); ++index) {
        const QString& needle = needles[index];
        if (needle.isEmpty()) {
            // Skipped needles still use up an index, so reported numbers fit the caller's list. It
            // also keeps the root free of a needle.
            continue;
        }
        int node = 0;
        for (const QChar c : needle) {
            const char16_t unit = c.unicode();
            int next = child(node, unit);
            if (next < 0) {
                next = static_cast<int>(nodes_.size());
                auto& edges = nodes_[static_cast<size_t>(node)].next;
                // The edge must go in before nodes_ grows, because growing can move the nodes and
                // leave this reference dangling.
                edges.insert(std::lower_bound(edges.begin(), edges.end(), std::make_pair(unit, 0)),
                             {unit, next});
                nodes_.emplace_back();
            }
            node = next;
        }
        Node& end = nodes_[static_cast<size_t>(node)];
        end.output = true;
        // With equal needles the first index is kept and the later ones are never reported.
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
    std::vector<int> breadthFirst;
    breadthFirst.reserve(nodes_.size());
    for (const auto& edge : nodes_[0].next) {
        queue.push_back(edge.second);
    }
    while (!queue.empty()) {
        const int node = queue.front();
        queue.pop_front();
        breadthFirst.push_back(node);
        for (const auto& [unit, next] : nodes_[static_cast<size_t>(node)].next) {
            int fail = nodes_[static_cast<size_t>(node)].fail;
            // With "abcd" and "bc", node "ab" fails to "b", which has an edge on "c", so "abc"
            // fails to "bc".
            int target = child(fail, unit);
            while (target < 0 && fail != 0) {
                fail = nodes_[static_cast<size_t>(fail)].fail;
                target = child(fail, unit);
            }
            Node& n = nodes_[static_cast<size_t>(next)];
            n.fail = target < 0 || target == next ? 0 : target;
            const Node& failNode = nodes_[static_cast<size_t>(n.fail)];
            // Set when the node or one of its suffixes is a needle, so a search needs a single
            // test per unit. nextOutput skips straight to the nearest suffix that is a needle
            // itself.
            n.output = n.output || failNode.output;
            n.nextOutput = failNode.needle >= 0 ? n.fail : failNode.nextOutput;
            queue.push_back(next);
        }
    }
    buildTable(breadthFirst);
}

// Gives each unit used in a needle a class and keeps class 0 for the rest. Needles "ab" and "ac"
// make 4 nodes and 4 classes, so 16 moves.
void TextMatcher::buildTable(const std::vector<int>& breadthFirst) {
    std::vector<std::uint16_t> classOf(0x10000, 0);
    size_t classes = 1;
    for (const Node& node : nodes_) {
        for (const auto& [unit, next] : node.next) {
            if (classOf[unit] == 0) {
                if (classes == 0xFFFF) {
                    return;
                }
                classOf[unit] = static_cast<std::uint16_t>(classes++);
            }
        }
    }
    if (nodes_.size() * classes > kMaxTableSize) {
        // No member has changed yet: moves_ stays empty, which sends searches to step(), and
        // rootNext_ is still there for it.
        return;
    }
    // A representative unit of each class, to follow the trie's edges.
    std::vector<char16_t> unitOf(classes, 0);
    for (size_t unit = 0; unit < classOf.size(); ++unit) {
        if (classOf[unit] != 0) {
            unitOf[classOf[unit]] = static_cast<char16_t>(unit);
        }
    }
    // Column 0 stays zero, so a unit found in no needle leads back to the root.
    std::vector<std::int32_t> moves(nodes_.size() * classes, 0);
    output_.assign(nodes_.size(), 0);
    for (const auto& [unit, next] : nodes_[0].next) {
        moves[classOf[unit]] = next;
    }
    // A state's moves are its edges, else those of its fail state, whose row is done first
    // since it lies nearer the root.
    for (const int node : breadthFirst) {
        const Node& n = nodes_[static_cast<size_t>(node)];
        output_[static_cast<size_t>(node)] = n.output ? 1 : 0;
        std::int32_t* row = &moves[static_cast<size_t>(node) * classes];
        const std::int32_t* fallback = &moves[static_cast<size_t>(n.fail) * classes];
        for (size_t c = 1; c < classes; ++c) {
            const int next = child(node, unitOf[c]);
            row[c] = next >= 0 ? next : fallback[c];
        }
    }
    classOf_ = std::move(classOf);
    moves_ = std::move(moves);
    classes_ = classes;
    // step() reads this array, so it must not be called once the table is in place; the searches
    // test moves_ first.
    rootNext_.clear();
    rootNext_.shrink_to_fit();
}

int TextMatcher::child(int node, char16_t unit) const {
    const auto& edges = nodes_[static_cast<size_t>(node)].next;
    // Edges are sorted by unit and lead to nodes above 0, so the pair with 0 sorts just before the
    // unit's edge.
    const auto it = std::lower_bound(edges.begin(), edges.end(), std::make_pair(unit, 0));
    return it != edges.end() && it->first == unit ? it->second : -1;
}

int TextMatcher::step(int node, char16_t unit) const {
    int next = -1;
    // Tries ever shorter suffixes until one has an edge for the unit; at the root, rootNext_
    // answers for any unit.
    while (node != 0 && (next = child(node, unit)) < 0) {
        node = nodes_[static_cast<size_t>(node)].fail;
    }
    return node == 0 ? rootNext_[unit] : next;
}

bool TextMatcher::containsAny(QStringView text) const {
    if (isEmpty()) {
        return false;
    }
    if (!moves_.empty()) {
        size_t state = 0;
        for (const QChar c : text) {
            state = static_cast<size_t>(moves_[state * classes_ + classOf_[c.unicode()]]);
            if (output_[state]) {
                return true;
            }
        }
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
        node = moves_.empty() ? step(node, c.unicode())
                              : moves_[static_cast<size_t>(node) * classes_ + classOf_[c.unicode()]];
        if (!nodes_[static_cast<size_t>(node)].output) {
            continue;
        }
        // Reports needles ending at this unit, longest first: with "she" and "he", the "e" of
        // "she" reports 0, then 1. Overlaps count too, so "aa" is found twice in "aaa".
        for (int at = nodes_[static_cast<size_t>(node)].needle >= 0
                          ? node
                          : nodes_[static_cast<size_t>(node)].nextOutput;
             at != 0; at = nodes_[static_cast<size_t>(at)].nextOutput) {
            found(nodes_[static_cast<size_t>(at)].needle);
        }
    }
}
