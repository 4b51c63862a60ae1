/*
 * Walks a regular expression once, left to right, and works out texts that a match has to contain.
 * Alternations are read as sequences, sequences as items, and a group among the items goes back to
 * the alternation reading, so the calls nest as the parentheses do. All of them share one
 * position, one failure flag and one caseless state. An absent result without the flag means that
 * this part needs nothing known, and reading goes on; with the flag set, the whole answer is
 * absent.
 */
#include "danmaku/RequiredText.h"

#include <algorithm>
#include <limits>

namespace {

// What a part of a pattern needs: nothing known (absent), or one of some texts.
using Needs = std::optional<QStringList>;

// An empty list gives the largest qsizetype and would beat any real text, so sequence() turns
// empty lists away before comparing.
qsizetype shortest(const QStringList& texts) {
    qsizetype length = std::numeric_limits<qsizetype>::max();
    for (const QString& text : texts) {
        length = std::min(length, text.size());
    }
    return length;
}

// A recursive reading of the pattern; `failed` is set on anything it does not know.
class Reader {
public:
    explicit Reader(const QString& pattern) : p_(pattern) {}

    Needs read() {
        Needs needs = alternation();
        // A sequence stops at ")" without taking it, so a stray one, as in "ab)c", leaves the
        // position short of the end and the answer absent.
        if (failed_ || i_ != p_.size()) {
            return std::nullopt;
        }
        return needs;
    }

private:
    bool atEnd() const { return i_ >= p_.size(); }
    // Past the end this gives a null character, which equals none of the characters tested for, so
    // callers can look ahead without checking the length.
    QChar peek(qsizetype ahead = 0) const { return i_ + ahead < p_.size() ? p_[i_ + ahead] : QChar(); }

    // Branches up to the closing parenthesis (not taken) or the end.
    Needs alternation() {
        QStringList all;
        bool known = true;
        while (true) {
            const Needs branch = sequence();
            if (failed_) {
                return std::nullopt;
            }
            if (branch) {
                all += *branch;
            } else {
                // One branch without a known text spoils the whole alternation: "ab|.*" can match
                // where "ab" is missing. The loop still goes on, since the position has to reach
                // the end of the group.
                known = false;
            }
            if (peek() == QLatin1Char('|')) {
                ++i_;
                continue;
            }
            break;
        }
        return known ? Needs(all) : std::nullopt;
    }

    // Items up to "|", ")" or the end: the best of what they need.
    Needs sequence() {
        Needs best;
        QString run;
        // Keeps the list whose shortest text is longest; on a tie the earlier one stays. In
        // "x(ab|cde)yz" the run "x" scores 1, the group 2 and "yz" also 2, so the group's two
        // texts are the result.
        const auto offer = [&best](const QStringList& texts) {
            if (!texts.isEmpty() && (!best || shortest(texts) > shortest(*best))) {
                best = texts;
            }
        };
        // Closes the current run of adjacent literals. It has to be called before anything that
        // may put other characters between two literals, or "a.b" would ask for "ab".
        const auto endRun = [&] {
            if (!run.isEmpty()) {
                offer({run});
                run.clear();
            }
        };
        while (!atEnd() && !failed_) {
            const QChar c = peek();
            if (c == QLatin1Char('|') || c == QLatin1Char(')')) {
                break;
            }
            Needs item;  // what the item needs when it is there
            bool literal = false;
            QChar literalChar;
            if (c == QLatin1Char('(')) {
                item = group();
                if (failed_) {
                    return std::nullopt;
                }
            } else if (c == QLatin1Char('[')) {
                skipClass();
            } else if (c == QLatin1Char('\\')) {
                const QChar e = peek(1);
                if (e.isNull() || e.isLetterOrNumber() || e.unicode() > 0x7F) {
                    // Classes, anchors, character codes, \Q…: not a plain character.
                    if (e == QLatin1Char('Q') || e == QLatin1Char('E') || e == QLatin1Char('x') ||
                        e == QLatin1Char('p') || e == QLatin1Char('P') || e == QLatin1Char('N') ||
                        e == QLatin1Char('o') || e == QLatin1Char('c') || e == QLatin1Char('g') ||
                        e == QLatin1Char('k') || e.isNull()) {
                        // Some of these go on past two characters, as "\x41" does. Reading the
                        // "41" as literals would ask for a text that matches do not hold.
                        failed_ = true;
                        return std::nullopt;
                    }
                    i_ += 2;
                } else {
                    // Escaped ASCII punctuation stands for itself, so "a\.b" gives the run "a.b".
                    literal = true;
                    literalChar = e;
                    i_ += 2;
                }
            } else if (c == QLatin1Char('.') || c == QLatin1Char('^') || c == QLatin1Char('$')) {
                ++i_;
            } else if (c == QLatin1Char('*') || c == QLatin1Char('+') || c == QLatin1Char('?') ||
                       c == QLatin1Char('{')) {
                // A quantifier with nothing before it.
                failed_ = true;
                return std::nullopt;
            } else {
                literal = true;
                literalChar = c;
                ++i_;
            }
            if (literal && caseless_ &&
                (literalChar.toLower() != literalChar || literalChar.toUpper() != literalChar ||
                 literalChar.toCaseFolded() != literalChar)) {
                // The character then breaks the run like a class would: "(?i)ab12c" needs just
                // "12". Characters without case, such as digits and ideographs, stay literal.
                literal = false;  // any of its cases would do
            }
            const Quantifier quantifier = readQuantifier();
            if (failed_) {
                return std::nullopt;
            }
            // An optional literal is left out and ends the run, since "ab?c" also matches "ac".
            if (literal && quantifier != Quantifier::optional) {
                run += literalChar;
                if (quantifier == Quantifier::repeated) {
                    // The first copy belongs to the run, but what follows may come after further
                    // copies: "ab+c" matches "abbc", which holds "ab" and "c" but not "abc".
                    endRun();
                }
                continue;
            }
            endRun();
            if (item && quantifier != Quantifier::optional) {
                offer(*item);
            }
        }
        endRun();
        return best;
    }

    // What matters is whether the item can be missing. A count of one or more, even "{1}", reads
    // as repeated, which at worst cuts a run short.
    enum class Quantifier { none, optional, repeated };

    Quantifier readQuantifier() {
        Quantifier quantifier = Quantifier::none;
        const QChar c = peek();
        if (c == QLatin1Char('?') || c == QLatin1Char('*')) {
            quantifier = Quantifier::optional;
            ++i_;
        } else if (c == QLatin1Char('+')) {
            quantifier = Quantifier::repeated;
            ++i_;
        } else if (c == QLatin1Char('{')) {
            // {n}, {n,}, {n,m}; anything else is left alone as a literal brace would be:
            // failing is the safe reading.
            qsizetype j = i_ + 1;
            qsizetype digits = 0;
            qint64 minimum = 0;
            while (j < p_.size() && p_[j].isDigit() && p_[j].unicode() < 0x80) {
                // Capped so that a long row of digits cannot overflow; later code asks just
                // whether it is zero. "{0,3}" is thus optional and "{2,}" repeated.
                minimum = std::min<qint64>(minimum * 10 + (p_[j].unicode() - '0'), 1000000);
                ++j;
                ++digits;
            }
            if (digits == 0) {
                failed_ = true;
                return quantifier;
            }
            if (j < p_.size() && p_[j] == QLatin1Char(',')) {
                ++j;
                while (j < p_.size() && p_[j].isDigit() && p_[j].unicode() < 0x80) {
                    ++j;
                }
            }
            if (j >= p_.size() || p_[j] != QLatin1Char('}')) {
                failed_ = true;
                return quantifier;
            }
            i_ = j + 1;
            quantifier = minimum == 0 ? Quantifier::optional : Quantifier::repeated;
        } else {
            return quantifier;
        }
        // Lazy or possessive forms mean the same here.
        if (peek() == QLatin1Char('?') || peek() == QLatin1Char('+')) {
            // Left in place, this mark would be read as the next item's start: the "?" of "a+?"
            // would fail the whole pattern.
            ++i_;
        }
        return quantifier;
    }

    // A group from its "(": what its content needs; nothing known for look-arounds and
    // option settings. Options set inside a group end with it.
    Needs group() {
        ++i_;  // "("
        // Kept for the end of the group, so that in "(?i:a)b" the "b" is case-sensitive again.
        const bool outer = caseless_;
        bool counts = true;
        if (peek() == QLatin1Char('?')) {
            ++i_;
            const QChar c = peek();
            if (c == QLatin1Char(':') || c == QLatin1Char('>')) {
                ++i_;
            } else if (c == QLatin1Char('<') &&
                       (peek(1) == QLatin1Char('=') || peek(1) == QLatin1Char('!'))) {
                i_ += 2;
                // The content is still read, to find the closing parenthesis, but its needs are
                // dropped: "(?!ab)" asks for "ab" to be absent.
                counts = false;
            } else if (c == QLatin1Char('=') || c == QLatin1Char('!')) {
                ++i_;
                counts = false;
            } else if (c == QLatin1Char('<') || (c == QLatin1Char('P') && peek(1) == QLatin1Char('<'))) {
                // Skips a group's name, as in "(?<n>ab)". Look-behinds open with the same "(?<"
                // and must be told apart first, as the branch above does.
                const qsizetype close = p_.indexOf(QLatin1Char('>'), i_);
                if (close < 0) {
                    failed_ = true;
                    return std::nullopt;
                }
                i_ = close + 1;
            } else if (c == QLatin1Char('i') || c == QLatin1Char('-')) {
                // Option settings: only "i" (on or off) is understood.
                bool on = true;
                bool caseless = caseless_;
                while (!atEnd() && peek() != QLatin1Char(')') && peek() != QLatin1Char(':')) {
                    // One "-" switches from turning on to turning off, so "(?-i)" clears the
                    // state; a second "-" fails.
                    if (peek() == QLatin1Char('-') && on) {
                        on = false;
                    } else if (peek() == QLatin1Char('i')) {
                        caseless = on;
                    } else {
                        failed_ = true;
                        return std::nullopt;
                    }
                    ++i_;
                }
                if (atEnd()) {
                    failed_ = true;
                    return std::nullopt;
                }
                if (peek() == QLatin1Char(')')) {
                    // "(?i)": for the rest of the enclosing group.
                    ++i_;
                    // Returns without restoring the outer state, so the setting holds until the
                    // enclosing group restores its own, or to the pattern's end at top level.
                    caseless_ = caseless;
                    return std::nullopt;
                }
                ++i_;  // ":"
                caseless_ = caseless;
            } else {
                failed_ = true;
                return std::nullopt;
            }
        }
        Needs needs = alternation();
        caseless_ = outer;
        // The alternation ends at ")" or at the end of the pattern; the latter means that the
        // group was never closed.
        if (failed_ || peek() != QLatin1Char(')')) {
            failed_ = true;
            return std::nullopt;
        }
        ++i_;
        return counts ? needs : std::nullopt;
    }

    // Moves past a bracketed class, which needs nothing known since one of several characters may
    // match. The position ends after the closing "]", or the reading fails.
    void skipClass() {
        ++i_;  // "["
        if (peek() == QLatin1Char('^')) {
            ++i_;
        }
        if (peek() == QLatin1Char(']')) {
            ++i_;  // a leading "]" is a member
        }
        while (!atEnd()) {
            const QChar c = peek();
            if (c == QLatin1Char('\\')) {
                // A backslash as the last character takes the position beyond the end; the loop
                // then stops and the class counts as unclosed.
                i_ += 2;
            } else if (c == QLatin1Char('[') && peek(1) == QLatin1Char(':')) {
                const qsizetype close = p_.indexOf(QStringLiteral(":]"), i_ + 2);
                if (close < 0) {
                    failed_ = true;
                    return;
                }
                i_ = close + 2;
            } else if (c == QLatin1Char(']')) {
                ++i_;
                return;
            } else {
                ++i_;
            }
        }
        failed_ = true;
    }

    // A reference, so the pattern has to outlive the reader.
    const QString& p_;
    qsizetype i_ = 0;
    // Never cleared once set; callers check it after each nested call and return at once.
    bool failed_ = false;
    bool caseless_ = false;
};

}  // namespace

std::optional<QStringList> RequiredText::of(const QString& pattern) {
    return Reader(pattern).read();
}
