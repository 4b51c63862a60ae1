#include "danmaku/DanmakuFilter.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QVarLengthArray>
#include <algorithm>
#include <atomic>
#include <mutex>

#include "danmaku/RequiredText.h"
#include "danmaku/TextFolding.h"
#include "storage/DebugLine.h"
#include "storage/Preferences.h"

namespace {

// Constructs whose meaning changes inside a larger expression: back references,
// conditions and recursion by number or name, named groups (two patterns may use a name), option settings
// that outlive their group ((?x) turns the closing parenthesis into a comment), verbs that only work at the
// start, and \Q without its \E.
bool combinable(const QString& pattern) {
    static const QRegularExpression unsafe(
        QStringLiteral(R"(\\[1-9gkQ]|\(\?(P[=><]|&|R|[-+]?[0-9]|<[A-Za-z_]|'|\(|[A-Za-z^-]*x)|\(\*)"));
    return !unsafe.match(pattern).hasMatch();
}

// Patterns that can only match at the start of a comment: together they are still tried at
// the start only, which makes a hundred of them cheap.
bool anchored(const QString& pattern) {
    return pattern.startsWith(QLatin1Char('^')) && !pattern.contains(QLatin1Char('|'));
}

// Whether every match of the pattern holds an ASCII digit: a "\d" or "[0-9]" that is not
// optional, outside every group, in a pattern without a top-level "|". Numbers (accounts, group
// numbers, "2333") are what many spam rules look for, and few comments hold a digit, so such
// patterns run only on those that do. Errs toward false.
bool needsDigit(const QString& pattern) {
    bool found = false;
    int depth = 0;
    const qsizetype size = pattern.size();
    const auto mandatoryAt = [&](qsizetype next) {
        if (next >= size) return true;
        const QChar q = pattern[next];
        return q != QLatin1Char('?') && q != QLatin1Char('*') &&
               !(q == QLatin1Char('{') && next + 1 < size && pattern[next + 1] == QLatin1Char('0'));
    };
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\\')) {
            if (i + 1 >= size || pattern[i + 1] == QLatin1Char('Q')) return false;
            if (pattern[i + 1] == QLatin1Char('d') && depth == 0 && mandatoryAt(i + 2)) found = true;
            ++i;
        } else if (c == QLatin1Char('[')) {
            if (pattern.mid(i + 1, 1) == QLatin1String("]") || pattern.mid(i + 1, 2) == QLatin1String("^]")) {
                return false;  // a "]" member: not worth reading further
            }
            const qsizetype close = pattern.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0) return false;
            const QStringView members = QStringView(pattern).sliced(i + 1, close - i - 1);
            if (members.contains(QLatin1Char('[')) || members.contains(QLatin1Char('\\'))) return false;
            if (members == QLatin1String("0-9") && depth == 0 && mandatoryAt(close + 1)) found = true;
            i = close;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char('|') && depth == 0) {
            return false;
        }
    }
    return found;
}

bool containsDigit(QStringView text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// What a pattern needs, when it is worth looking for: a single character is in too many
// comments to save anything.
std::optional<QStringList> guardsOf(const QString& pattern) {
    std::optional<QStringList> needs = RequiredText::of(pattern);
    if (needs) {
        for (const QString& need : *needs) {
            if (need.size() < 2) {
                return std::nullopt;
            }
        }
    }
    return needs;
}

std::atomic<bool> workAbandoned{false};

}  // namespace

// Patterns run as one expression. One expression can need more steps than the limit where
// none of its patterns alone does, so a match that reaches the limit is tried again pattern by
// pattern (each compiled the first time this happens).
struct DanmakuFilter::Alternation {
    CompiledPattern combined;
    QStringList patterns;
    std::once_flag compiled;
    std::vector<CompiledPattern> each;

    Alternation(CompiledPattern expression, QStringList members)
        : combined(std::move(expression)), patterns(std::move(members)) {}

    CompiledPattern::Outcome match(QStringView text) {
        const CompiledPattern::Outcome outcome = combined.match(text);
        if (outcome != CompiledPattern::Outcome::limitReached) {
            return outcome;
        }
        std::call_once(compiled, [this] {
            for (const QString& pattern : patterns) {
                each.emplace_back(pattern);
            }
        });
        CompiledPattern::Outcome result = CompiledPattern::Outcome::noMatch;
        for (const CompiledPattern& pattern : each) {
            const CompiledPattern::Outcome one = pattern.match(text);
            if (one == CompiledPattern::Outcome::match) {
                return one;
            }
            if (one == CompiledPattern::Outcome::limitReached) {
                result = one;
            }
        }
        return result;
    }
};

// The texts on which some pattern reached the limit: they are blocked again at the cost of a
// lookup. Shared by the threads that ask the filter.
struct DanmakuFilter::Runaways {
    // Beyond this many texts (a file of ever different runaway comments), each costs its match.
    static constexpr qsizetype kMaxTexts = 4096;

    std::atomic<bool> any{false};
    std::mutex mutex;
    QSet<QString> texts;

    bool contains(const QString& text) {
        if (!any.load(std::memory_order_acquire)) {
            return false;
        }
        const std::lock_guard lock(mutex);
        return texts.contains(text);
    }
    void insert(const QString& text) {
        const std::lock_guard lock(mutex);
        if (texts.size() < kMaxTexts) {
            texts.insert(text);
            any.store(true, std::memory_order_release);
        }
    }
};

// One expression of the patterns; when the mix does not compile, each goes on its own.
std::unique_ptr<DanmakuFilter::Alternation> DanmakuFilter::combine(const QStringList& patterns,
                                                                   std::vector<CompiledPattern>& separate) {
    if (patterns.isEmpty()) {
        return nullptr;
    }
    CompiledPattern combined(patterns.join(QLatin1Char('|')));
    if (combined.isValid()) {
        return std::make_unique<DanmakuFilter::Alternation>(std::move(combined), patterns);
    }
    for (const QString& pattern : patterns) {
        separate.emplace_back(pattern);
    }
    return nullptr;
}

namespace {

bool isWhite(const QColor& color) {
    return (color.rgb() & 0xFFFFFF) == 0xFFFFFF;
}

}  // namespace

DanmakuFilter::DanmakuFilter() = default;
DanmakuFilter::DanmakuFilter(DanmakuFilter&&) noexcept = default;
DanmakuFilter& DanmakuFilter::operator=(DanmakuFilter&&) noexcept = default;
DanmakuFilter::~DanmakuFilter() = default;

void DanmakuFilter::setWorkAbandoned(bool abandoned) {
    workAbandoned.store(abandoned, std::memory_order_relaxed);
}

bool DanmakuFilter::isWorkAbandoned() {
    return workAbandoned.load(std::memory_order_relaxed);
}

DanmakuFilter::DanmakuFilter(const std::vector<BlockRule>& rules, Types types)
    : types_(types), runaways_(std::make_unique<Runaways>()) {
    QStringList texts;
    QStringList combinedPatterns;
    QStringList anchoredPatterns;
    QStringList digitPatterns;
    QStringList guards;
    QHash<QString, int> guardIndex;
    for (const BlockRule& rule : rules) {
        if (isWorkAbandoned()) {
            break;  // quitting: nobody takes this filter
        }
        switch (rule.kind()) {
            case BlockRule::Kind::text:
                texts.append(TextFolding::fold(rule.value()));
                break;
            case BlockRule::Kind::user:
                users_.insert(rule.value());
                break;
            case BlockRule::Kind::pattern:
                if (const std::optional<QStringList> needs = guardsOf(rule.value())) {
                    const int pattern = static_cast<int>(guarded_.size());
                    guarded_.emplace_back(rule.value());
                    for (const QString& need : *needs) {
                        auto it = guardIndex.find(need);
                        if (it == guardIndex.end()) {
                            it = guardIndex.insert(need, static_cast<int>(guards.size()));
                            guards.append(need);
                            guardedBy_.emplace_back();
                        }
                        std::vector<int>& patterns = guardedBy_[static_cast<size_t>(*it)];
                        if (patterns.empty() || patterns.back() != pattern) {
                            patterns.push_back(pattern);
                        }
                    }
                } else if (combinable(rule.value())) {
                    (needsDigit(rule.value()) ? digitPatterns
                     : anchored(rule.value()) ? anchoredPatterns
                                              : combinedPatterns)
                        .append(QStringLiteral("(?:") + rule.value() + QLatin1Char(')'));
                } else {
                    separate_.emplace_back(rule.value());
                }
                break;
        }
    }
    texts_ = TextMatcher(texts);
    guards_ = TextMatcher(guards);
    combined_ = combine(combinedPatterns, separate_);
    anchoredCombined_ = combine(anchoredPatterns, separate_);
    digitCombined_ = combine(digitPatterns, separate_);
    hasPatterns_ =
        !guarded_.empty() || combined_ || anchoredCombined_ || digitCombined_ || !separate_.empty();
    empty_ = texts_.isEmpty() && users_.isEmpty() && !hasPatterns_ && types_ == Types();
}

std::shared_ptr<const DanmakuFilter> DanmakuFilter::fromPreferences(const Preferences& preferences) {
    return fromRules(preferences.danmakuBlockList(), typesFromPreferences(preferences));
}

std::shared_ptr<const DanmakuFilter> DanmakuFilter::fromRules(const QStringList& written, Types types) {
    std::vector<BlockRule> rules;
    rules.reserve(static_cast<size_t>(written.size()));
    for (const QString& text : written) {
        if (isWorkAbandoned()) {
            break;  // quitting: nobody takes this filter
        }
        Result<BlockRule> rule = BlockRule::parse(text);
        if (!rule) {
            writeDebugLine(QStringLiteral("跳过屏蔽规则 error: ") + rule.error().description());
            continue;
        }
        rules.push_back(std::move(rule.value()));
    }
    return std::make_shared<const DanmakuFilter>(rules, types);
}

DanmakuFilter::Types DanmakuFilter::typesFromPreferences(const Preferences& preferences) {
    Types types;
    types.scroll = preferences.danmakuShowScroll.get();
    types.top = preferences.danmakuShowTop.get();
    types.bottom = preferences.danmakuShowBottom.get();
    types.colored = preferences.danmakuShowColored.get();
    return types;
}

bool DanmakuFilter::blocks(const Comment& comment) const {
    if (empty_) {
        return false;
    }
    switch (comment.mode) {
        case Comment::Mode::normal:
            if (!types_.scroll) return true;
            break;
        case Comment::Mode::top:
            if (!types_.top) return true;
            break;
        case Comment::Mode::bottom:
            if (!types_.bottom) return true;
            break;
    }
    if (!types_.colored && !isWhite(comment.color)) {
        return true;
    }
    if (!users_.isEmpty() && !comment.userId.isEmpty() && users_.contains(comment.userId)) {
        return true;
    }
    return blocksText(comment.message);
}

bool DanmakuFilter::blocksText(const QString& message) const {
    if (!texts_.isEmpty() && containsText(message)) {
        return true;
    }
    if (!hasPatterns_ || !QStringView(message).isValidUtf16() || isWorkAbandoned()) {
        // Patterns match valid text only (as Qt's regular expressions do).
        return false;
    }
    if (runaways_->contains(message)) {
        return true;
    }
    // A match stopped at the limit blocks, and the text is remembered.
    const auto decided = [this, &message](CompiledPattern::Outcome outcome) {
        if (outcome == CompiledPattern::Outcome::limitReached) {
            runaways_->insert(message);
        }
        return outcome != CompiledPattern::Outcome::noMatch;
    };
    if (!guarded_.empty()) {
        // The patterns whose text is there, each tried once.
        std::vector<int> candidates;
        guards_.forEachMatch(message, [this, &candidates](int guard) {
            for (const int pattern : guardedBy_[static_cast<size_t>(guard)]) {
                if (std::find(candidates.begin(), candidates.end(), pattern) == candidates.end()) {
                    candidates.push_back(pattern);
                }
            }
        });
        for (const int pattern : candidates) {
            if (decided(guarded_[static_cast<size_t>(pattern)].match(message))) {
                return true;
            }
        }
    }
    if (anchoredCombined_ && decided(anchoredCombined_->match(message))) {
        return true;
    }
    if (combined_ && decided(combined_->match(message))) {
        return true;
    }
    if (digitCombined_ && containsDigit(message) && decided(digitCombined_->match(message))) {
        return true;
    }
    for (const CompiledPattern& expression : separate_) {
        if (decided(expression.match(message))) {
            return true;
        }
    }
    return false;
}

bool DanmakuFilter::containsText(QStringView message) const {
    // Most comments fold character by character: folded on the stack, they cost no allocation.
    QVarLengthArray<char16_t, 128> folded(message.size());
    for (qsizetype i = 0; i < message.size(); ++i) {
        const char16_t c = message[i].unicode();
        if (!TextFolding::foldsAlone(c)) {
            return texts_.containsAny(TextFolding::fold(message));
        }
        folded[i] = TextFolding::foldAlone(c);
    }
    return texts_.containsAny(QStringView(folded.data(), folded.size()));
}

DanmakuFilter::Count DanmakuFilter::count(const DanmakuTable& table) const {
    Count count;
    for (const auto& [second, factories] : table) {
        count.loaded += static_cast<qsizetype>(factories.size());
        if (empty_) {
            continue;
        }
        if (isWorkAbandoned()) {
            return count;
        }
        for (const DanmakuFactory& factory : factories) {
            if (blocks(factory.comment())) {
                ++count.blocked;
            }
        }
    }
    return count;
}

QString DanmakuFilter::loadedText(Count count) {
    QLocale locale;
    // The C locale leaves out the separators by default.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return tr("已加载 %1 条弹幕，屏蔽 %2 条")
        .arg(locale.toString(static_cast<qlonglong>(count.loaded)),
             locale.toString(static_cast<qlonglong>(count.blocked)));
}
