// Aligning two sources of one 24-minute episode, 20,000 comments each, a third of them shared
// and shifted by 137.3 s (beyond what a user finds by hand), against a pass that only folds
// both sources' texts, measured in the same run: the share of the work that is not reading.
//
//   bench_danmaku_align [comments] [runs]
//
// Prints the median of each (goal: aligning <= 200 ms on one core) and how far the found
// offset lies from the true one (goal: within 0.5 s), then the same with an 85 s cut at 12:00,
// and the union of both sources once aligned (the comments they share shown once).

#include <QCoreApplication>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "CpuTiming.h"
#include "danmaku/DanmakuAligner.h"
#include "danmaku/DanmakuSourceUnion.h"
#include "danmaku/TextFolding.h"

namespace {

using bench::measure;

constexpr double kLength = 24 * 60;
constexpr double kShift = 137.3;

QString text(std::mt19937& random) {
    static const QStringList cries = {"233", "哈哈哈", "awsl", "前方高能", "泪目", "草", "yyds", "名场面"};
    if (random() % 8 == 0) {
        return cries[static_cast<int>(random() % cries.size())];
    }
    QString t;
    const int length = 2 + static_cast<int>(random() % 10);
    for (int i = 0; i < length; ++i) {
        t += QChar(static_cast<char16_t>(0x4E00 + random() % 3000));
    }
    return t;
}

std::vector<Comment> episode(unsigned seed, int count) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> at(0, kLength);
    std::vector<Comment> comments;
    comments.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Comment c;
        c.time = at(random);
        c.message = text(random);
        comments.push_back(c);
    }
    return comments;
}

// As many comments as the reference: a third of the reference's, moved, the rest its own.
template <class Move>
std::vector<Comment> other(const std::vector<Comment>& reference, Move move) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    std::vector<Comment> comments = episode(77, static_cast<int>(reference.size() * 2 / 3));
    for (size_t i = 0; i < reference.size(); i += 3) {
        Comment c = reference[i];
        c.time = move(c.time) + jitter(random);
        comments.push_back(c);
    }
    return comments;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 11;

    const std::vector<Comment> reference = episode(1, count);
    const std::vector<Comment> shifted = other(reference, [](double v) { return v - kShift; });
    const std::vector<Comment> cut = other(reference, [](double v) { return v < 720 ? v : v + 85; });

    size_t checksum = 0;
    const double fold = measure(runs, [&] {
        for (const auto* list : {&reference, &shifted}) {
            for (const Comment& c : *list) {
                checksum += static_cast<size_t>(TextFolding::foldTrimmed(c.message).size());
            }
        }
    });
    DanmakuAligner::Alignment found;
    const double align = measure(runs, [&] { found = DanmakuAligner::align(reference, shifted); });
    DanmakuAligner::Alignment foundCut;
    const double alignCut = measure(runs, [&] { foundCut = DanmakuAligner::align(reference, cut); });

    std::vector<DanmakuSource> sources(2);
    sources[0].comments = std::make_shared<const std::vector<Comment>>(reference);
    sources[1].comments = std::make_shared<const std::vector<Comment>>(shifted);
    sources[1].offset = DanmakuSource::clampOffset(kShift);
    DanmakuSourceUnion::Combined combined;
    const double unite = measure(runs, [&] { combined = DanmakuSourceUnion::combine(sources); });

    std::printf("sources: 2 x %d comments over %.0f min\n", count, kLength / 60);
    std::printf("fold both (reference): %8.2f ms\n", fold);
    std::printf("align, shift %.1f s:   %8.2f ms  (%.2f x fold)  goal <= 200 ms\n", kShift, align,
                align / fold);
    std::printf("  found %s; error %.2f s  goal <= 0.5 s\n", qPrintable(found.description()),
                found.found ? std::abs(found.offset - kShift) : INFINITY);
    std::printf("align, 85 s cut:       %8.2f ms  (%.2f x fold)\n", alignCut, alignCut / fold);
    std::printf("  found %s\n", qPrintable(foundCut.description()));
    std::printf("union, aligned:        %8.2f ms  (%.2f x fold)  %zu shown, %lld left out as shared\n", unite,
                unite / fold, combined.comments.size(), static_cast<long long>(combined.duplicates));
    std::printf("(checksum %zu)\n", checksum);
    return found.found && std::abs(found.offset - kShift) <= 0.5 ? 0 : 1;
}
