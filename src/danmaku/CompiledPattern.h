#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>

// A block rule's regular expression, compiled once and matched many times, for the filter's
// inner loop. It is the same PCRE2 library and the same options QRegularExpression uses (UTF,
// no Unicode properties), so a pattern means here what it meant when BlockRule checked it;
// what it saves is the cost around each match: the pattern is compiled to machine code (JIT)
// up front, the subject is read in place without a copy, and one match-data block per thread
// is used again for every match instead of a result object per call.
//
// One match costs bounded time. A pattern such as "(a+)+$" backtracks exponentially on a
// comment like "aaaa…!"; every match runs under a limit of steps (and of depth, heap and JIT
// stack), and a match that reaches it stops there. Such a match is counted as a match: the
// limit is reached on text the pattern was written against, and saying "no" would let a rule
// fail to block what it plainly matches ("(a+)+$" on "aaaa…!a").
//
// Safe to match from several threads at once.
class CompiledPattern {
public:
    enum class Outcome {
        noMatch,
        match,
        limitReached,  // stopped at the limit: counted as a match
    };

    // Backtracking steps one match may take. A block pattern on a comment of some hundred
    // characters needs a few thousand at most; a runaway one stops within some microseconds.
    static constexpr std::uint32_t kMatchLimit = 10000;
    // Nesting of backtracking (without JIT), and the memory for it, in KiB.
    static constexpr std::uint32_t kDepthLimit = 2000;
    static constexpr std::uint32_t kHeapLimit = 1024;

    // Compiled from `pattern`; isValid() is false when it does not compile.
    explicit CompiledPattern(const QString& pattern);
    ~CompiledPattern();
    CompiledPattern(CompiledPattern&&) noexcept;
    CompiledPattern& operator=(CompiledPattern&&) noexcept;

    bool isValid() const { return code_ != nullptr; }
    bool isJitCompiled() const { return jit_; }

    // What matching `text`, which must be valid UTF-16, comes to (a text that is not never
    // matches, as with QRegularExpression).
    Outcome match(QStringView text) const;
    // Whether the pattern matches anywhere in `text`, a match stopped at the limit included.
    bool matches(QStringView text) const { return match(text) != Outcome::noMatch; }

private:
    struct Code;
    Code* code_ = nullptr;
    bool jit_ = false;
};
