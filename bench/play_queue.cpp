// Adding a folder of 20,000 files to the play list, against adding 2,000: per item, the big
// folder should cost about what the small one does, as adding is linear; only the larger
// set's cache misses add to it (goal: < 5x). A check against the whole list per item makes
// it ten times dearer per item and more (it took 6-7 s in all).
//
//   bench_play_queue [items] [runs]

#include <QCoreApplication>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "CpuTiming.h"
#include "files/LocalFile.h"
#include "media/PlayQueue.h"

namespace {

FileList makeFiles(int count) {
    FileList files;
    files.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Names that share a long folder prefix, as a season's files do.
        files.push_back(LocalFile::make(
            QUrl::fromLocalFile(QStringLiteral("/media/anime/some series/season 1/episode %1.mkv").arg(i))));
    }
    return files;
}

// Milliseconds per item of adding the files one by one to a fresh queue.
double perItem(const FileList& files, int runs) {
    std::size_t listed = 0;
    const double ms = bench::measure(runs, [&] {
        PlayQueue queue;
        for (const FileRef& file : files) {
            queue.add(file);
        }
        listed += queue.items().size();
    });
    return listed > 0 ? ms / static_cast<double>(files.size()) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int items = argc > 1 ? std::max(10, std::atoi(argv[1])) : 20000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;

    // The URLs are made outside the timing: the queue is what is measured.
    const FileList big = makeFiles(items);
    const FileList small(big.begin(), big.begin() + items / 10);
    const double reference = perItem(small, runs);
    const double measured = perItem(big, runs);
    std::printf("play queue add: median of %d runs, thread CPU time\n", runs);
    std::printf("%6d items (reference): %8.3f us per item\n", items / 10, reference * 1e3);
    std::printf("%6d items:             %8.3f us per item = %.2fx the reference (goal < 5x)\n", items,
                measured * 1e3, measured / reference);
    return 0;
}
