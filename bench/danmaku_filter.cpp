// Filtering a table of 100,000 comments against 200 block rules, half of them regular
// expressions, against a pass that only folds every comment's text, measured in the same run.
//
//   bench_danmaku_filter [comments] [runs]
//
// Prints the median of each (goal: the filtered pass <= 50 ms), the empty filter against a
// bare walk over the table (goal: no dearer), and merging duplicates over the same table.
//
// Then a runaway rule, "/(a+)+$/", against half as many comments of "a" x 30 + "!" (a dense
// local file of one spam line), alone and beside the 200 rules (goal: still <= 50 ms per
// 100,000 comments), and against as many comments that all differ, which each cost a match
// stopped at the limit.

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

#include "CpuTiming.h"
#include "danmaku/BlockRule.h"
#include "danmaku/DanmakuFilter.h"
#include "danmaku/DanmakuManager.h"
#include "danmaku/DuplicateMerger.h"
#include "danmaku/TextFolding.h"

namespace {

using bench::measure;
using bench::median;
using bench::now;

// Comments and rules draw on this one pool of 27 characters, so that the rules find something to
// block: at a given place in a text, a given pair of characters turns up about once in 27 x 27 =
// 729.
const QString kWords = QStringLiteral("弹幕来了好看哈前方高能这是什么神作泪目草名场面剧透结局");
// Held as UTF-8 bytes, hence the fromUtf8 in makeTable. The full-width and the capitalised entry
// give folding something to change.
const char* const kLatin[] = {"awsl", "2333", "hhhhh", "nb", "yyds", "<3", "wow", "lol", "ＡＷＳＬ", "Hello"};

// Takes the generator by reference, so each call moves the caller's sequence on. Adding, dropping
// or reordering a call changes every text drawn after it.
QString word(std::mt19937& random, int length) {
    QString text;
    for (int c = 0; c < length; ++c) {
        text += kWords[static_cast<int>(random() % kWords.size())];
    }
    return text;
}

// Comments as an episode has them: 24 minutes, mostly white scrolling comments of Chinese
// and Latin text, a few thousand senders.
DanmakuTable makeTable(int count);

// Comments on which "(a+)+$" backtracks without end: all alike, or each different.
DanmakuTable makeRunawayTable(int count, bool alike) {
    std::vector<Comment> comments;
    comments.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Comment comment;
        // Multiplying by 1440.0 first keeps the division in floating point. Of 50,000 comments,
        // number 25,000 falls at 720 s.
        comment.time = 1440.0 * i / count;
        // The closing "!" keeps "$" from matching after the run of a's, so a backtracking matcher
        // goes on to try other ways of splitting the run. The different texts have 24 to 39 a's
        // and then their own number, which makes each unique: 0 gives 24 a's and "0!", 17 gives 25
        // a's and "17!".
        comment.message =
            alike ? QString(30, QLatin1Char('a')) + QLatin1Char('!')
                  : QString(24 + i % 16, QLatin1Char('a')) + QString::number(i) + QLatin1Char('!');
        comments.push_back(std::move(comment));
    }
    return DanmakuManager::shared().makeDanmakuTable(std::move(comments));
}

// The seed is fixed and the draws use plain remainders, not library distributions, so the same
// count gives the same table and figures from two runs can be compared.
DanmakuTable makeTable(int count) {
    std::mt19937 random(5);
    std::vector<Comment> comments;
    comments.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Comment comment;
        // The extra 0 to 0.999 s is far more than the step between comments (0.0144 s at 100,000),
        // so neighbours often stand out of time order when handed over.
        comment.time = 1440.0 * i / count + (random() % 1000) / 1000.0;
        // One comment in twenty goes to the bottom and one to the top, on average; the other
        // eighteen scroll.
        const unsigned kind = random() % 20;
        comment.mode = kind == 0   ? Comment::Mode::bottom
                       : kind == 1 ? Comment::Mode::top
                                   : Comment::Mode::normal;
        // A quarter of the comments get a random 24-bit colour; the rest keep the default of
        // Comment.
        if (random() % 4 == 0) {
            comment.color = Comment::colorFromCode(random() % 16777216u);
        }
        comment.message = word(random, 2 + static_cast<int>(random() % 14));
        if (random() % 3 == 0) {
            comment.message += QString::fromUtf8(kLatin[random() % std::size(kLatin)]);
        }
        // Hexadecimal ids from "0" to "1387" (4999), the same range and form as the "user:" rules
        // in makeRules, so that those rules can meet a sender.
        comment.userId = QString::number(random() % 5000, 16);
        comments.push_back(std::move(comment));
    }
    return DanmakuManager::shared().makeDanmakuTable(std::move(comments));
}

// 100 plain texts (some sender rules among them) and 100 patterns of the kinds people write.
std::vector<BlockRule> makeRules() {
    // The order of the result matters: main takes the first 100 rules as texts and senders and the
    // rest as patterns, and picks the patterns of one kind by their position.
    std::mt19937 random(7);
    QStringList written;
    for (int i = 0; i < 100; ++i) {
        // Ten sender rules, at 0, 10, 20 and so on, among ninety texts of three to five
        // characters.
        if (i % 10 == 0) {
            written.append(QStringLiteral("user:") + QString::number(random() % 5000, 16));
        } else {
            written.append(word(random, 3 + static_cast<int>(random() % 3)));
        }
    }
    for (int i = 0; i < 100; ++i) {
        // Drawn in statements of their own, because the order in which a call's arguments are
        // evaluated is not fixed and could give other rules with another compiler.
        const QString a = word(random, 2);
        const QString b = word(random, 1);
        // The kinds take turns, so kind k stands at k, k + 5, k + 10 and so on. The loop over
        // kinds in main and its printed labels rely on this order.
        switch (i % 5) {
            case 0:
                // The count applies to the single character before it, so this needs b, one
                // character, and not the two of a.
                written.append(QStringLiteral("/^%1{3,}$/").arg(b));
                break;
            case 1:
                written.append(QStringLiteral("/%1.*%2/").arg(a, b));
                break;
            case 2:
                // Among the Latin endings only "2333" has three digits in a row, so a hit in the
                // table needs that ending right after one of the two alternatives.
                written.append(QStringLiteral("/(%1|%2)\\d{3,}/").arg(a, b));
                break;
            case 3:
                written.append(QStringLiteral("/(?i)%1[a-z]+%2/").arg(a, b));
                break;
            case 4:
                written.append(QStringLiteral("/^%1/").arg(word(random, 4)));
                break;
        }
    }
    std::vector<BlockRule> rules;
    for (const QString& text : written) {
        // Takes for granted that every text written above parses. A rule left out here would also
        // shift the positions main splits by.
        rules.push_back(BlockRule::parse(text).value());
    }
    return rules;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is no number, which the lower bound turns into 1, so the
    // divisions by a count stay defined.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 11;

    const DanmakuTable table = makeTable(count);
    const std::vector<BlockRule> rules = makeRules();
    const DanmakuFilter filter(rules, DanmakuFilter::Types());
    const DanmakuFilter empty;

    // Results of the timed passes are added up here and printed at the end, so that the compiler
    // cannot drop the work as unused.
    size_t checksum = 0;
    const double fold = measure(runs, [&] {
        for (const auto& [second, factories] : table) {
            for (const DanmakuFactory& factory : factories) {
                checksum += static_cast<size_t>(TextFolding::fold(factory.comment().message).size());
            }
        }
    });
    DanmakuFilter::Count counted;
    // One filter serves all the runs here, so later runs may profit from what it remembers, unlike
    // the runaway passes below.
    const double filtered = measure(runs, [&] { counted = filter.count(table); });
    std::vector<BlockRule> plain(rules.begin(), rules.begin() + 100);
    std::vector<BlockRule> patterns(rules.begin() + 100, rules.end());
    const DanmakuFilter plainFilter(plain, DanmakuFilter::Types());
    const DanmakuFilter patternFilter(patterns, DanmakuFilter::Types());
    const double plainOnly =
        measure(runs, [&] { checksum += static_cast<size_t>(plainFilter.count(table).blocked); });
    const double patternsOnly =
        measure(runs, [&] { checksum += static_cast<size_t>(patternFilter.count(table).blocked); });
    // Each kind of pattern on its own (every fifth pattern is of one kind, see makeRules).
    double kinds[5] = {};
    // Kind 2, for example, takes patterns 2, 7, 12 up to 97: twenty rules.
    for (int kind = 0; kind < 5; ++kind) {
        std::vector<BlockRule> some;
        for (size_t i = static_cast<size_t>(kind); i < patterns.size(); i += 5) {
            some.push_back(patterns[i]);
        }
        const DanmakuFilter kindFilter(some, DanmakuFilter::Types());
        kinds[kind] =
            measure(runs, [&] { checksum += static_cast<size_t>(kindFilter.count(table).blocked); });
    }
    // The temporary filter is also destroyed inside the timed call, so the figure covers both.
    // Adding isEmpty() merely puts the object to use.
    const double build =
        measure(runs, [&] { checksum += DanmakuFilter(rules, DanmakuFilter::Types()).isEmpty(); });
    const double walk = measure(runs, [&] {
        for (const auto& [second, factories] : table) {
            for (const DanmakuFactory& factory : factories) {
                checksum += factory.comment().mode == Comment::Mode::top;
            }
        }
    });
    // The same walk and the same test of the mode as above, so the difference is the price of
    // asking. For an empty filter the "||" stops before blocks() is called.
    const double emptyPass = measure(runs, [&] {
        for (const auto& [second, factories] : table) {
            for (const DanmakuFactory& factory : factories) {
                checksum += (empty.isEmpty() || !empty.blocks(factory.comment())) &&
                            factory.comment().mode == Comment::Mode::top;
            }
        }
    });
    size_t mergedCount = 0;
    const double merge = measure(std::min(runs, 5), [&] {
        const DanmakuTable merged = DuplicateMerger::merge(table, &filter);
        // Set back in each run, or the count would add up over the runs. Counting and freeing the
        // merged table fall within the timing.
        mergedCount = 0;
        for (const auto& [second, factories] : merged) {
            mergedCount += factories.size();
        }
    });

    // Half of a single comment would round to 0, and this number is divided by further down.
    const int runawayCount = std::max(1, count / 2);
    const int runawayRuns = std::min(runs, 3);
    const DanmakuTable alike = makeRunawayTable(runawayCount, true);
    const DanmakuTable different = makeRunawayTable(runawayCount, false);
    const std::vector<BlockRule> runawayRule = {BlockRule::parse(QStringLiteral("/(a+)+$/")).value()};
    std::vector<BlockRule> withRunaway = rules;
    withRunaway.push_back(runawayRule.front());
    // Made afresh for each run: what a filter remembers between runs must not count.
    DanmakuFilter::Count runawayCounted;
    const double runawayAlone = measure(runawayRuns, [&] {
        runawayCounted = DanmakuFilter(runawayRule, DanmakuFilter::Types()).count(alike);
    });
    // Each run also builds a filter of 201 rules, so part of this figure is the building time
    // measured above.
    const double runawayBeside = measure(runawayRuns, [&] {
        checksum +=
            static_cast<size_t>(DanmakuFilter(withRunaway, DanmakuFilter::Types()).count(alike).blocked);
    });
    DanmakuFilter::Count differentCounted;
    // A single run, whose median is its one sample. As no two texts are alike, a result kept for
    // one cannot answer for another.
    const double runawayDifferent = measure(
        1, [&] { differentCounted = DanmakuFilter(runawayRule, DanmakuFilter::Types()).count(different); });
    // Built once outside the timing, as the first filter is, so that the two figures over the
    // usual table differ by the added rule alone.
    const DanmakuFilter usualRunaway(withRunaway, DanmakuFilter::Types());
    const double usualWithRunaway =
        measure(runs, [&] { checksum += static_cast<size_t>(usualRunaway.count(table).blocked); });

    std::printf("danmaku filter: %d comments, %zu rules (100 patterns), median of %d runs, thread CPU time\n",
                count, rules.size(), runs);
    std::printf("folding every text (reference):  %8.2f ms\n", fold);
    std::printf("filtering the table:             %8.2f ms  = %.2fx folding (goal <= 50 ms), %lld blocked\n",
                filtered, filtered / fold, static_cast<long long>(counted.blocked));
    std::printf("  of which the 100 texts and users: %6.2f ms, the 100 patterns: %.2f ms\n", plainOnly,
                patternsOnly);
    std::printf(
        "  the 20 patterns of each kind: ^a{3,}$ %.2f, ab.*c %.2f, (ab|c)\\d{3,} %.2f, (?i)ab[a-z]+c %.2f, "
        "^abcd %.2f ms\n",
        kinds[0], kinds[1], kinds[2], kinds[3], kinds[4]);
    std::printf("  building the filter:           %8.2f ms\n", build);
    std::printf("walking the table (reference):   %8.2f ms\n", walk);
    std::printf("  with the empty filter asked:   %8.2f ms  = %.2fx the walk (goal: no dearer)\n", emptyPass,
                emptyPass / walk);
    std::printf("merging duplicates, filtered:    %8.2f ms, %zu comments left\n", merge, mergedCount);
    // Scales to the size the goal is stated for: with 50,000 comments the factor is 2, so 20 ms
    // prints as 40 ms per 100,000.
    const double per100k = 100000.0 / runawayCount;
    std::printf("runaway rule /(a+)+$/, %d comments of a x 30 + \"!\", filter made afresh each run:\n",
                runawayCount);
    std::printf(
        "  alone:                         %8.2f ms  = %.2f ms per 100,000 (goal <= 50), %lld blocked\n",
        runawayAlone, runawayAlone * per100k, static_cast<long long>(runawayCounted.blocked));
    std::printf("  beside the 200 rules:          %8.2f ms  = %.2f ms per 100,000 (goal <= 50)\n",
                runawayBeside, runawayBeside * per100k);
    std::printf("  %d comments all different:  %8.2f ms  = %.2f us each, %lld blocked\n", runawayCount,
                runawayDifferent, runawayDifferent * 1000.0 / runawayCount,
                static_cast<long long>(differentCounted.blocked));
    std::printf("the usual table, the 200 rules and the runaway one: %.2f ms (goal <= 50)\n",
                usualWithRunaway);
    std::printf("(checksum %zu)\n", checksum);
    // The goals are only printed, not checked: a missed one does not change the exit code.
    return 0;
}
