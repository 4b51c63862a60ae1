#pragma once

#include <QCoreApplication>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "danmaku/BlockRule.h"
#include "danmaku/Comment.h"
#include "danmaku/CompiledPattern.h"
#include "danmaku/DanmakuTable.h"
#include "danmaku/TextMatcher.h"

class Preferences;

// Decides which comments the user does not want to see: the block rules (BlockRule) and the
// switches for each kind of comment. Built once per change of the rules, then asked about
// every comment as its second is handed to the renderer, so asking is cheap: every comment's
// text is folded once, all plain-text rules are found in one pass over it, and the patterns
// run as one alternation where they can.
//
// A filter with no rule and every kind shown is empty: it blocks nothing, and callers skip
// asking it.
//
// Runaway patterns. Every pattern match is bounded (CompiledPattern::kMatchLimit), and one
// that reaches the bound blocks the comment. The texts that made a pattern run away are
// remembered (they block the same way every time), so a flood of one such comment costs one
// bounded match, then a lookup each.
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

    DanmakuFilter();
    DanmakuFilter(const std::vector<BlockRule>& rules, Types types);

    // From the danmakuBlockList and danmakuShow… preferences. A stored rule that no longer
    // parses is skipped with a diagnostic line.
    // Reads the store and compiles every rule: for a long list, see DanmakuFilterLoader.
    static std::shared_ptr<const DanmakuFilter> fromPreferences(const Preferences& preferences);
    // From rules as written, skipping those that do not parse (with a diagnostic line); safe on
    // any thread.
    static std::shared_ptr<const DanmakuFilter> fromRules(const QStringList& written, Types types);
    static Types typesFromPreferences(const Preferences& preferences);

    bool isEmpty() const { return empty_; }
    bool blocks(const Comment& comment) const;

    // Stops early, with what it counted so far, once work is abandoned.
    Count count(const DanmakuTable& table) const;

    // Quitting: counts on worker threads stop at their next comment, and blocks() runs no
    // more pattern, so that nothing waits for a filter at the end. Its results are meant to be
    // dropped. Tests set it back.
    static void setWorkAbandoned(bool abandoned);
    static bool isWorkAbandoned();
    // The HUD after loading: "已加载 1,234 条弹幕，屏蔽 56 条" (numbers grouped in the
    // interface's locale).
    static QString loadedText(Count count);

    DanmakuFilter(DanmakuFilter&&) noexcept;
    DanmakuFilter& operator=(DanmakuFilter&&) noexcept;
    ~DanmakuFilter();

private:
    struct Alternation;
    struct Runaways;

    static std::unique_ptr<Alternation> combine(const QStringList& patterns,
                                                std::vector<CompiledPattern>& separate);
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
    std::unique_ptr<Alternation> combined_;
    std::unique_ptr<Alternation> anchoredCombined_;  // those that start with "^"
    std::unique_ptr<Alternation> digitCombined_;     // those that need a digit
    std::vector<CompiledPattern> separate_;
    std::unique_ptr<Runaways> runaways_;
};
