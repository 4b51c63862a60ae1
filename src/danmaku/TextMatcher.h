#pragma once

#include <QStringList>
#include <QStringView>
#include <utility>
#include <vector>

// Finds whether a text contains any of many needles in one pass over the text
// (Aho–Corasick over UTF-16 code units), so that a hundred block rules cost about what
// one does. The needles and texts are compared unit for unit: fold both first.
class TextMatcher {
public:
    TextMatcher() = default;
    // Empty needles are ignored.
    explicit TextMatcher(const QStringList& needles);

    bool isEmpty() const { return nodes_.size() <= 1; }
    bool containsAny(QStringView text) const;

private:
    struct Node {
        std::vector<std::pair<char16_t, int>> next;  // sorted by unit
        int fail = 0;
        bool output = false;  // a needle ends here or at a node on the fail chain
    };
    int child(int node, char16_t unit) const;

    std::vector<Node> nodes_{Node()};
    // The root's moves, by unit: most units of a text start no needle, and they cost one read.
    std::vector<int> rootNext_;
};
