#pragma once

#include <QCoreApplication>
#include <QString>

#include "support/Result.h"

// One rule of the danmaku block list, as the user writes it:
//   - "/pattern/": a regular expression searched in the comment's text as sent;
//   - "user:ID": every comment of that sender;
//   - anything else: plain text, found anywhere in the comment's text with letter case and
//     full-width and half-width forms folded away.
// The written form is what is stored and exported, so parse(rule.text()) gives the rule back.
class BlockRule {
    Q_DECLARE_TR_FUNCTIONS(BlockRule)

public:
    enum class Kind { text, pattern, user };

    // Longer rules are refused: nobody types them, and a file full of them is a mistake.
    static constexpr qsizetype kMaxLength = 1000;

    // The rule written in `line`, blanks at either end ignored. Refused (with a readable
    // description): an empty rule, one over kMaxLength characters or holding a line break,
    // a control character or a lone surrogate, an empty or invalid pattern, a "user:" without
    // an ID.
    static Result<BlockRule> parse(const QString& line);

    Kind kind() const { return kind_; }
    // The text, the pattern between the slashes, or the user ID.
    const QString& value() const { return value_; }
    // The written form.
    QString text() const;

    bool operator==(const BlockRule& other) const = default;

private:
    BlockRule(Kind kind, QString value) : kind_(kind), value_(std::move(value)) {}

    Kind kind_;
    QString value_;
};

// Errors of block rules.
namespace BlockRuleError {
inline const QString domain = QStringLiteral("BlockRuleError");
enum Code {
    empty = 1,
    tooLong,
    lineBreak,
    emptyPattern,
    invalidPattern,
    emptyUser,
    controlCharacter,
    invalidText
};
}  // namespace BlockRuleError
