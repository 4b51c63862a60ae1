#pragma once

#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// Finds whether a text contains any of many needles in one pass over the text
// (Aho–Corasick over UTF-16 code units), so that a hundred block rules cost about what
// one does. The needles and texts are compared unit for unit: fold both first.
//
// The automaton is laid out as a table of moves by state and by class of unit (the units of
// the needles one class each, every other unit one class), so that a unit of the text costs
// two reads; a needle list whose table would be too large walks the trie and its fail links
// instead.
class TextMatcher {
public:
    TextMatcher() = default;
    // Empty needles are ignored.
    explicit TextMatcher(const QStringList& needles);

    bool isEmpty() const { return nodes_.size() <= 1; }
    bool containsAny(QStringView text) const;
    // Calls found with the index (in the constructor's list) of every needle the text
    // contains, once for each place it ends at; a needle listed twice reports its first index.
    void forEachMatch(QStringView text, const std::function<void(int)>& found) const;

private:
    struct Node {
        std::vector<std::pair<char16_t, int>> next;  // sorted by unit
        int fail = 0;
        bool output = false;  // a needle ends here or at a node on the fail chain
        int needle = -1;      // the needle that ends here
        int nextOutput = 0;   // the nearest node on the fail chain where a needle ends, or 0
    };
    int step(int node, char16_t unit) const;
    int child(int node, char16_t unit) const;
    void buildTable(const std::vector<int>& breadthFirst);

    // Above this many entries the table is not built (some megabytes).
    static constexpr size_t kMaxTableSize = size_t{1} << 20;

    std::vector<Node> nodes_{Node()};
    // The root's moves, by unit: most units of a text start no needle, and they cost one read.
    std::vector<int> rootNext_;
    // The table: unit to class, and by state the moves for each class, or empty.
    std::vector<std::uint16_t> classOf_;
    std::vector<std::int32_t> moves_;
    std::vector<char> output_;  // by state: a needle ends there
    size_t classes_ = 0;
};
