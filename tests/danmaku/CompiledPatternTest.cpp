#include <gtest/gtest.h>

#include <QRegularExpression>

#include "danmaku/CompiledPattern.h"

// The filter matches block patterns with PCRE2 directly; a pattern must mean there exactly what
// it means to QRegularExpression, which checked it when the rule was entered.
TEST(CompiledPattern, AgreesWithQtsRegularExpressions) {
    const QString loneSurrogate = QString(QChar(0xD800)) + QStringLiteral("剧透");
    const struct {
        QString pattern;
        QString text;
    } cases[] = {
        {"剧透", "前方剧透警告"},
        {"剧透", "前方高能"},
        {"^2{3,}$", "2333"},  // quantifier on one character, anchors
        {"^2{3,}$", "22222"},
        {"(ab|cd)\\d{3,}", "xxcd1234"},  // groups that do not fit the match data still match
        {"(ab|cd)\\d{3,}", "ab12"},
        {"(?i)spoil(er)?s?", "SPOILERS ahead"},  // options inside the pattern
        {"spoil", "SPOIL"},                      // case counts unless asked otherwise
        {"\\w+", "弹幕"},      // no Unicode properties: \w is ASCII only, as in Qt by default
        {"\\bok\\b", "ok了"},  // the same for word boundaries
        {"(?<=前方)高能", "前方高能"},
        {".", "😀"},  // a character beyond the BMP is one character
        {"^.$", "😀"},
        {"剧透", loneSurrogate},  // invalid UTF-16: never a match (Qt refuses the subject)
        {"", ""},
        {"a|", "zzz"},  // an empty branch matches anywhere
    };
    for (const auto& c : cases) {
        const QRegularExpression qt(c.pattern);
        ASSERT_TRUE(qt.isValid()) << c.pattern.toStdString();
        const CompiledPattern compiled(c.pattern);
        ASSERT_TRUE(compiled.isValid()) << c.pattern.toStdString();
        // The filter hands over valid text only; invalid text is its own case.
        const bool expected = qt.match(c.text).hasMatch();
        const bool matched = c.text.isValidUtf16() && compiled.matches(c.text);
        EXPECT_EQ(matched, expected) << c.pattern.toStdString() << " on " << c.text.toStdString();
    }
}

TEST(CompiledPattern, RefusesWhatQtRefusesAndMovesOwnership) {
    for (const QString& bad : {QStringLiteral("(unclosed"), QStringLiteral("a{2,1}"), QStringLiteral("[z-a]"),
                               QStringLiteral("\\")}) {
        EXPECT_FALSE(QRegularExpression(bad).isValid());
        const CompiledPattern compiled(bad);
        EXPECT_FALSE(compiled.isValid()) << bad.toStdString();
        EXPECT_FALSE(compiled.matches(QStringLiteral("anything")));
    }
    CompiledPattern first(QStringLiteral("高能"));
    EXPECT_TRUE(first.isJitCompiled());  // the speed the filter counts on
    CompiledPattern second(std::move(first));
    EXPECT_TRUE(second.matches(QStringLiteral("前方高能")));
    first = std::move(second);
    EXPECT_TRUE(first.matches(QStringLiteral("前方高能")));
}

// "(a+)+$" backtracks exponentially on "aaaa…!". The match stops at the limit instead of taking
// seconds per comment, and counts as a match: the rule blocks what it was written against,
// including "aaaa…!a", which it matches although the first try at the start runs away.
TEST(CompiledPattern, ARunawayMatchStopsAtTheLimitAndCountsAsAMatch) {
    const QString runaway = QString(30, 'a') + "!";
    const struct {
        QString pattern;
        QString text;
        CompiledPattern::Outcome outcome;
    } cases[] = {
        {"(a+)+$", runaway, CompiledPattern::Outcome::limitReached},
        {"(a+)+$", runaway + "a", CompiledPattern::Outcome::limitReached},
        {"(a|aa)+$", runaway, CompiledPattern::Outcome::limitReached},
        {"(\\w+\\s?)+$", runaway, CompiledPattern::Outcome::limitReached},
        {"(a+)+$", "aaaa", CompiledPattern::Outcome::match},  // short: decided within the limit
        {"(a+)+$", "bbb!", CompiledPattern::Outcome::noMatch},
        // Long comments under ordinary patterns stay well inside the limit.
        {"a.*b.*c", QString(1000, 'a'), CompiledPattern::Outcome::noMatch},
        {"(?:foo.*bar)|(?:x.*y.*z)|(?:\\d+.*\\d+.*q)", QString("x1").repeated(500),
         CompiledPattern::Outcome::noMatch},
        {"(\\w+)\\s(\\w+)\\s*x", QString("ab ").repeated(300), CompiledPattern::Outcome::noMatch},
    };
    for (const auto& c : cases) {
        const CompiledPattern pattern(c.pattern);
        ASSERT_TRUE(pattern.isValid());
        EXPECT_EQ(pattern.match(c.text), c.outcome)
            << c.pattern.toStdString() << " on " << c.text.toStdString();
        EXPECT_EQ(pattern.matches(c.text), c.outcome != CompiledPattern::Outcome::noMatch);
    }
}
