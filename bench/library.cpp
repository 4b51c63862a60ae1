// The media library at the size a large collection reaches: 5,000 episodes in 300 series,
// as sparse files with release names and a Matroska header. Measures the first scan into a
// new library (goal: <= 10 s), opening the library again as the player does at start, warm
// (goal: <= 300 ms), and the memory the library holds once open (goal: <= 100 MB over the
// process before it). Beside the scan, a plain walk of the same tree in the same run, the
// least any scan costs. Wall-clock times: the scan and the grouping run on workers.
//
// Then the episode pictures as the screen asks for them while drawing: a screenful of rows,
// and every episode at once (a fast scroll through the whole library). The bench files have
// no pictures in them, so this is the path of files no decoder takes: each tried at most
// once, the rest of a flood dropped, and nothing tried again when asked a second time.
//
//   bench_library [episodes] [series] [runs]

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "library/MediaLibrary.h"
#include "library/ThumbnailMaker.h"
#include "storage/LibraryStore.h"
#include "storage/Preferences.h"
#include "storage/Store.h"

namespace {

// Resident memory of the process in MiB, from /proc.
double residentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0;
}

void makeTree(const QString& root, int episodes, int series) {
    // The start of a Matroska file: what a reader looking at the first bytes expects.
    static const QByteArray header =
        QByteArray::fromHex("1a45dfa3a34286810142f7810142f2810442f381084282886d6174726f736b61");
    for (int i = 0; i < episodes; ++i) {
        const int s = i % series;
        const int e = i / series + 1;
        const QString folder = QStringLiteral("%1/Series %2").arg(root).arg(s, 3, 10, QLatin1Char('0'));
        QDir().mkpath(folder);
        QFile file(QStringLiteral("%1/[Group] Series %2 - %3 [1080p][ABCD1234].mkv")
                       .arg(folder)
                       .arg(s, 3, 10, QLatin1Char('0'))
                       .arg(e, 2, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            std::exit(1);
        }
        file.write(header);
        file.resize(350LL * 1024 * 1024);  // sparse: no blocks behind the header
    }
}

// Runs until the signal comes; gives the milliseconds it took.
template <class Signal>
double timeUntil(MediaLibrary& library, Signal signal, const std::function<void()>& start) {
    QEventLoop loop;
    QObject::connect(&library, signal, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    start();
    loop.exec();
    return double(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int episodes = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int series = argc > 2 ? std::atoi(argv[2]) : 300;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
    QTemporaryDir dir;
    const QString media = dir.path() + QStringLiteral("/media");
    const QString profile = dir.path() + QStringLiteral("/profile");
    QDir().mkpath(profile);
    makeTree(media, episodes, series);

    // The least a scan costs: listing the tree.
    QElapsedTimer walkTimer;
    walkTimer.start();
    int walked = 0;
    for (QDirIterator it(media, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next()) {
        ++walked;
    }
    const double walkMs = double(walkTimer.nsecsElapsed()) / 1e6;

    Store store(profile);
    Preferences preferences(store);
    LibraryStore database(profile);
    const double before = residentMiB();
    double scanMs = 0;
    {
        MediaLibrary library(preferences, database);
        // The folder is set without announcing it, so the timed scan is the only one.
        QSignalBlocker quiet(&preferences);
        preferences.setLibraryFolders({media});
        scanMs = timeUntil(library, &MediaLibrary::scanFinished, [&] { library.rescan(); });
        if (library.model()->content().episodeCount != episodes) {
            std::fprintf(stderr, "scanned %d of %d episodes\n", library.model()->content().episodeCount,
                         episodes);
            return 1;
        }
    }
    std::vector<double> opens;
    double held = 0;
    for (int run = 0; run < runs; ++run) {
        MediaLibrary library(preferences, database);
        opens.push_back(timeUntil(library, &MediaLibrary::contentChanged, [&] { library.reload(); }));
        held = std::max(held, residentMiB() - before);
    }
    std::sort(opens.begin(), opens.end());
    const double openMs = opens[opens.size() / 2];

    MediaLibrary library(preferences, database);
    timeUntil(library, &MediaLibrary::contentChanged, [&] { library.reload(); });
    QList<std::pair<QUrl, QString>> shown;
    for (const LibrarySeries& s : library.model()->content().series) {
        for (const LibraryEpisode& e : s.episodes) {
            shown.append({e.item.url, QStringLiteral("%1-%2").arg(e.item.size).arg(e.item.modifiedMSecs)});
        }
    }
    ThumbnailMaker maker(dir.path() + QStringLiteral("/thumbnails"));
    const auto settle = [&](int from, int count) {
        QElapsedTimer timer;
        timer.start();
        int asked = 0;
        for (int i = from; i < from + count && i < shown.size(); ++i, ++asked) {
            maker.thumbnail(shown[i].first, shown[i].second);
        }
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (maker.runningCount() == 0) loop.quit();
        });
        poll.start(1);
        loop.exec();
        return double(timer.nsecsElapsed()) / 1e6;
    };
    const double screenfulMs = settle(0, 20);
    const int screenfulDecodes = maker.decodeCount();
    const double floodMs = settle(0, int(shown.size()));
    const int floodDecodes = maker.decodeCount();
    settle(0, 20);
    const int againDecodes = maker.decodeCount() - floodDecodes;
    held = std::max(held, residentMiB() - before);

    std::printf("library: %d episodes in %d series (%d files walked)\n", episodes, series, walked);
    std::printf("  first scan      %8.0f ms   goal <= 10000 ms   %s   (%.1fx a plain walk of %.0f ms)\n",
                scanMs, scanMs <= 10000 ? "met" : "MISSED", walkMs > 0 ? scanMs / walkMs : 0.0, walkMs);
    std::printf("  warm open       %8.0f ms   goal <= 300 ms     %s   (median of %d)\n", openMs,
                openMs <= 300 ? "met" : "MISSED", runs);
    std::printf("  memory held     %8.1f MB   goal <= 100 MB     %s   (resident, over the process before)\n",
                held, held <= 100 ? "met" : "MISSED");
    std::printf(
        "  pictures        %8.0f ms for a screenful of 20 (%d decoded), %.0f ms for all %lld at once"
        " (%d decoded, at most %d waiting); the screenful asked again: %d decoded\n",
        screenfulMs, screenfulDecodes, floodMs, static_cast<long long>(shown.size()), floodDecodes,
        ThumbnailMaker::kMaxQueued, againDecodes);
    return scanMs <= 10000 && openMs <= 300 && held <= 100 ? 0 : 2;
}
