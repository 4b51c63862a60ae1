#pragma once

#include <QCoreApplication>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "danmaku/BlockRule.h"
#include "danmaku/CompiledPattern.h"
#include "danmaku/DanmakuTable.h"
#include "danmaku/TextMatcher.h"
#include "network/Comment.h"

class Preferences;

// Decides which comments the user does not want to see: the block rules (BlockRule) and the
// switches for each kind of comment. Built once per change of the rules, then asked about
// every comment as its second is handed to the renderer, so asking is cheap: every comment's
// text is folded once, all plain-text rules are found in one pass over it, and the patterns
// run as one alternation where they can.
//
// A filter with no rule and every kind shown is empty: it blocks nothing, and callers skip
// asking it.
class DanmakuFilter {
    Q_DECLARE_TR_FUNCTIONS(DanmakuFilter)

public:
    // Which kinds of comments are shown.
    struct Types {
        bool scroll = true;
        bool top = true;
        bool bottom = true;
        bool colored = true;  // comments in any colour but white
        bool operator==(const Types& other) const = default;
    };

    // The comments of a table, and how many of them the filter blocks.
    struct Count {
        qsizetype loaded = 0;
        qsizetype blocked = 0;
    };

    DanmakuFilter() = default;
    DanmakuFilter(const std::vector<BlockRule>& rules, Types types);

    // From the danmakuBlockList and danmakuShow… preferences. A stored rule that no longer
    // parses is skipped with a diagnostic line.
    static std::shared_ptr<const DanmakuFilter> fromPreferences(const Preferences& preferences);

    bool isEmpty() const { return empty_; }
    bool blocks(const Comment& comment) const;

    Count count(const DanmakuTable& table) const;
    // The HUD after loading: "已加载 1,234 条弹幕，屏蔽 56 条" (numbers grouped in the
    // interface's locale).
    static QString loadedText(Count count);

private:
    bool blocksText(const QString& message) const;
    // Whether the folded message contains a plain-text rule.
    bool containsText(QStringView message) const;

    Types types_;
    bool empty_ = true;
    bool hasPatterns_ = false;
    TextMatcher texts_;
    QSet<QString> users_;
    // Patterns that need some text (RequiredText): run only on comments holding it.
    std::vector<CompiledPattern> guarded_;
    TextMatcher guards_;                       // every text some guarded pattern needs
    std::vector<std::vector<int>> guardedBy_;  // by text: the guarded patterns that need it
    // The other patterns: those that can share one expression, and those that cannot (they
    // refer to their own groups, or set options that would leak into the others).
    std::optional<CompiledPattern> combined_;
    std::optional<CompiledPattern> anchoredCombined_;  // those that start with "^"
    std::optional<CompiledPattern> digitCombined_;     // those that need a digit
    std::vector<CompiledPattern> separate_;
};
