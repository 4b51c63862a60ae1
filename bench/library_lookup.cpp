// Looking up one file's hash in a library of 10,000 files, against one of 100: the lookup goes
// through the address index, so the big library should cost about what the small one does
// (goal: < 3x). Beside it, what the hash list the previous release kept cost for the same
// lookup, which parsed the whole list every time.
//
//   bench_library_lookup [files] [runs]

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "CpuTiming.h"
#include "network/HashCachePlist.h"
#include "storage/LibraryStore.h"

namespace {

constexpr int kLookups = 200;

QUrl fileUrl(int i) {
    return QUrl::fromLocalFile(QStringLiteral("/media/anime/some series/season 1/episode %1.mkv").arg(i));
}

QString hashOf(int i) {
    return QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0'));
}

// Milliseconds per lookup in a library of `count` files.
double perLookup(const QString& folder, int count, int runs) {
    LibraryStore library(folder);
    library.inTransaction([&] {
        for (int i = 0; i < count; ++i) {
            library.storeHash(LibraryStore::keyForUrl(fileUrl(i)), fileUrl(i), hashOf(i), SourceStamp{i, i});
        }
        return true;
    });
    int found = 0;
    const double ms = bench::measure(runs, [&] {
        for (int n = 0; n < kLookups; ++n) {
            found += library.hashRecord(LibraryStore::keyForUrl(fileUrl((n * 7919) % count))).has_value();
        }
    });
    return found > 0 ? ms / kLookups : 0;
}

// Milliseconds per lookup as the old list did it: the whole list parsed for every lookup.
double perOldLookup(int count, int runs) {
    HashCachePlist::Entries entries;
    for (int i = 0; i < count; ++i) {
        entries[LibraryStore::keyForUrl(fileUrl(i))] = {{QStringLiteral("hash"), hashOf(i)},
                                                        {QStringLiteral("size"), QString::number(i)}};
    }
    const QByteArray xml = HashCachePlist::serialize(entries);
    std::size_t found = 0;
    const int lookups = 5;
    const double ms = bench::measure(runs, [&] {
        for (int n = 0; n < lookups; ++n) {
            found += HashCachePlist::parse(xml).value().count(LibraryStore::keyForUrl(fileUrl(n)));
        }
    });
    return found > 0 ? ms / lookups : 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? std::max(100, std::atoi(argv[1])) : 10000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    QTemporaryDir small;
    QTemporaryDir big;
    const double reference = perLookup(small.path(), files / 100, runs);
    const double measured = perLookup(big.path(), files, runs);
    const double old = perOldLookup(files, runs);
    std::printf("library hash lookup: median of %d runs, thread CPU time\n", runs);
    std::printf("%6d files (reference): %9.3f us per lookup\n", files / 100, reference * 1e3);
    std::printf("%6d files:             %9.3f us per lookup = %.2fx the reference (goal < 3x)\n", files,
                measured * 1e3, measured / reference);
    std::printf("%6d files, old list:   %9.3f us per lookup = %.0fx the reference\n", files, old * 1e3,
                old / reference);
    return 0;
}
