#pragma once

#include <QString>
#include <QStringView>
#include <memory>

// A block rule's regular expression, compiled once and matched many times, for the filter's
// inner loop. It is the same PCRE2 library and the same options QRegularExpression uses (UTF,
// no Unicode properties), so a pattern means here what it meant when BlockRule checked it;
// what it saves is the cost around each match: the pattern is compiled to machine code (JIT)
// up front, the subject is read in place without a copy, and one match-data block per thread
// is used again for every match instead of a result object per call.
//
// Safe to match from several threads at once.
class CompiledPattern {
public:
    // Compiled from `pattern`; isValid() is false when it does not compile.
    explicit CompiledPattern(const QString& pattern);
    ~CompiledPattern();
    CompiledPattern(CompiledPattern&&) noexcept;
    CompiledPattern& operator=(CompiledPattern&&) noexcept;

    bool isValid() const { return code_ != nullptr; }
    bool isJitCompiled() const { return jit_; }

    // Whether the pattern matches anywhere in `text`, which must be valid UTF-16 (a text that
    // is not never matches, as with QRegularExpression).
    bool matches(QStringView text) const;

private:
    struct Code;
    Code* code_ = nullptr;
    bool jit_ = false;
};
