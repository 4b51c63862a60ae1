#include "danmaku/CompiledPattern.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <utility>

struct CompiledPattern::Code {
    pcre2_code_16* code;
};

namespace {

// The limits every match runs under; only read while matching, so one serves every thread.
pcre2_match_context_16* limitedContext() {
    static pcre2_match_context_16* const context = [] {
        pcre2_match_context_16* made = pcre2_match_context_create_16(nullptr);
        pcre2_set_match_limit_16(made, CompiledPattern::kMatchLimit);
        pcre2_set_depth_limit_16(made, CompiledPattern::kDepthLimit);
        pcre2_set_heap_limit_16(made, CompiledPattern::kHeapLimit);
        return made;
    }();
    return context;
}

// One per thread, big enough for the whole match: a pattern's groups are never asked for.
pcre2_match_data_16* threadMatchData() {
    struct Holder {
        pcre2_match_data_16* data = pcre2_match_data_create_16(1, nullptr);
        ~Holder() { pcre2_match_data_free_16(data); }
    };
    thread_local Holder holder;
    return holder.data;
}

}  // namespace

CompiledPattern::CompiledPattern(const QString& pattern) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code_16* code =
        pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(pattern.utf16()),
                         static_cast<PCRE2_SIZE>(pattern.size()), PCRE2_UTF, &error, &offset, nullptr);
    if (!code) {
        return;
    }
    // Without JIT (a build without it, or no executable memory) matching still works, slower.
    jit_ = pcre2_jit_compile_16(code, PCRE2_JIT_COMPLETE) == 0;
    code_ = new Code{code};
}

CompiledPattern::~CompiledPattern() {
    if (code_) {
        pcre2_code_free_16(code_->code);
        delete code_;
    }
}

CompiledPattern::CompiledPattern(CompiledPattern&& other) noexcept
    : code_(std::exchange(other.code_, nullptr)), jit_(std::exchange(other.jit_, false)) {}

CompiledPattern& CompiledPattern::operator=(CompiledPattern&& other) noexcept {
    if (this != &other) {
        std::swap(code_, other.code_);
        std::swap(jit_, other.jit_);
    }
    return *this;
}

CompiledPattern::Outcome CompiledPattern::match(QStringView text) const {
    if (!code_) {
        return Outcome::noMatch;
    }
    const auto subject = reinterpret_cast<PCRE2_SPTR16>(text.utf16());
    const auto length = static_cast<PCRE2_SIZE>(text.size());
    pcre2_match_context_16* context = limitedContext();
    // The JIT path checks no UTF: callers hand over valid text only.
    const int result =
        jit_ ? pcre2_jit_match_16(code_->code, subject, length, 0, 0, threadMatchData(), context)
             : pcre2_match_16(code_->code, subject, length, 0, 0, threadMatchData(), context);
    // 0: a match whose groups did not fit the match data.
    if (result >= 0) {
        return Outcome::match;
    }
    switch (result) {
        case PCRE2_ERROR_MATCHLIMIT:
        case PCRE2_ERROR_DEPTHLIMIT:
        case PCRE2_ERROR_HEAPLIMIT:
        case PCRE2_ERROR_JIT_STACKLIMIT:
        case PCRE2_ERROR_NOMEMORY:
            return Outcome::limitReached;
        default:
            return Outcome::noMatch;
    }
}
