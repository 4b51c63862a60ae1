/*
 * Turns one line of text into a checked block rule and back. parse() trims the line, refuses what
 * cannot be a rule, then picks the kind by its form: slashes at both ends, the user prefix, or
 * plain text otherwise. text() puts back the slashes or prefix that parse() took off, so the two
 * must change together.
 */
#include "danmaku/BlockRule.h"

#include <QRegularExpression>

namespace {

const QString kUserPrefix = QStringLiteral("user:");

Error ruleError(BlockRuleError::Code code, const QString& description) {
    return Error(BlockRuleError::domain, code, description);
}

}  // namespace

Result<BlockRule> BlockRule::parse(const QString& line) {
    const QString rule = line.trimmed();
    if (rule.isEmpty()) {
        return ruleError(BlockRuleError::empty, tr("屏蔽规则为空"));
    }
    // Counted in UTF-16 units after trimming, so a character outside the basic plane takes two.
    if (rule.size() > kMaxLength) {
        return ruleError(BlockRuleError::tooLong,
                         tr("屏蔽规则过长（%1 个字符，最多 %2 个）").arg(rule.size()).arg(kMaxLength));
    }
    // A rule is one line of an exported file.
    if (rule.contains(QLatin1Char('\n')) || rule.contains(QLatin1Char('\r'))) {
        // Line breaks are control characters too; tested ahead of the loop below, they get an
        // error of their own.
        return ruleError(BlockRuleError::lineBreak, tr("屏蔽规则不能包含换行"));
    }
    // Invisible in the list, and never typed: a file read in the wrong encoding (UTF-16 read as
    // UTF-8 is all NULs) or a stray escape.
    for (const QChar c : rule) {
        // Tabs inside a rule are refused here as well; 0x1B is reported as U+001B.
        if (c.category() == QChar::Other_Control) {
            return ruleError(
                BlockRuleError::controlCharacter,
                tr("屏蔽规则含有控制字符（U+%1）")
                    .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'))));
        }
    }
    // A lone surrogate has no UTF-8 form, so an exported rule would not come back as it was.
    if (!rule.isValidUtf16()) {
        return ruleError(BlockRuleError::invalidText, tr("屏蔽规则含有无效的字符（单独的代理项）"));
    }
    // The length test keeps a lone "/" as plain text; "//" passes it and is refused as an empty
    // pattern.
    if (rule.size() >= 2 && rule.startsWith(QLatin1Char('/')) && rule.endsWith(QLatin1Char('/'))) {
        const QString pattern = rule.mid(1, rule.size() - 2);
        if (pattern.isEmpty()) {
            // It would block every comment.
            return ruleError(BlockRuleError::emptyPattern, tr("正则表达式为空：%1").arg(rule));
        }
        const QRegularExpression expression(pattern);
        if (!expression.isValid()) {
            return ruleError(BlockRuleError::invalidPattern, tr("正则表达式无效：%1（第 %2 个字符处：%3）")
                                                                 .arg(rule)
                                                                 .arg(expression.patternErrorOffset() + 1)
                                                                 .arg(expression.errorString()));
        }
        return BlockRule(Kind::pattern, pattern);
    }
    // Case counts here: "User:42" is plain text. "user: 42" loses the inner blank and is written
    // back as "user:42".
    if (rule.startsWith(kUserPrefix)) {
        const QString user = rule.mid(kUserPrefix.size()).trimmed();
        if (user.isEmpty()) {
            return ruleError(BlockRuleError::emptyUser, tr("“user:” 后缺少用户 ID"));
        }
        return BlockRule(Kind::user, user);
    }
    return BlockRule(Kind::text, rule);
}

QString BlockRule::text() const {
    switch (kind_) {
        case Kind::pattern:
            return QLatin1Char('/') + value_ + QLatin1Char('/');
        case Kind::user:
            return kUserPrefix + value_;
        case Kind::text:
            break;
    }
    return value_;
}
