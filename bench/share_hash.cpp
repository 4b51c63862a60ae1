// Hashing a file on a WebDAV share (Apache's mod_dav on loopback) against hashing the same
// file on the local disk, in the same run: the match hash of the first 16 MiB, read by ranged
// GETs. Goal: the share at most 1.5x the local disk, and at most 16 MiB + 64 KiB sent by the
// server for one hash (counted from the server's own log). Wall-clock time: the share's cost
// is mostly waiting, which CPU time would not see.
//
//   bench_share_hash [runs]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/FileHasher.h"
#include "files/LocalFile.h"
#include "files/webdav/WebDavFileManager.h"
#include "support/WebDavServer.h"

namespace {

constexpr qint64 kFileSize = 64 * 1024 * 1024;

QByteArray content() {
    QByteArray bytes(kFileSize, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (qint64 i = 0; i < kFileSize; i += 4) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        std::memcpy(bytes.data() + i, &x, 4);
    }
    return bytes;
}

// The median milliseconds of runs hashes of the file.
double medianHash(const File& file, int runs, QString* hash) {
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const Result<QString> result = FileHasher::hash(file);
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!result) {
            std::fprintf(stderr, "hash failed: %s\n", qPrintable(result.error().description()));
            std::exit(1);
        }
        *hash = result.value();
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;

    WebDavServer server;
    if (!server.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.errorText()));
        return 1;
    }
    const QByteArray bytes = content();
    server.put(QStringLiteral("episode.mkv"), bytes);
    QTemporaryDir local;
    {
        QFile copy(local.filePath(QStringLiteral("episode.mkv")));
        copy.open(QIODevice::WriteOnly);
        copy.write(bytes);
    }
    WebDavFileManager manager;
    manager.logins().setPassword(server.address(), WebDavServer::kPassword);
    const FileRef shared = manager.fileWithUrl(server.address(QStringLiteral("episode.mkv")));
    const FileRef onDisk =
        LocalFile::make(QUrl::fromLocalFile(local.filePath(QStringLiteral("episode.mkv"))));

    QString localHash, shareHash;
    // Both warm: the page cache holds the file for the disk and for the server alike.
    medianHash(*onDisk, 1, &localHash);
    medianHash(*shared, 1, &shareHash);
    const qint64 sentBefore = server.bytesSent();
    const double shareMs = medianHash(*shared, runs, &shareHash);
    const qint64 perHash = (server.bytesSent() - sentBefore) / runs;
    const double localMs = medianHash(*onDisk, runs, &localHash);
    if (localHash != shareHash) {
        std::fprintf(stderr, "the share and the disk hash differently\n");
        return 1;
    }
    const double ratio = shareMs / localMs;
    const qint64 byteGoal = FileHasher::kHashedLength + 64 * 1024;
    std::printf("hash of the first 16 MiB, median of %d\n", runs);
    std::printf("  local disk      %8.2f ms\n", localMs);
    std::printf("  WebDAV share    %8.2f ms   (%.2fx)\n", shareMs, ratio);
    std::printf("  bytes sent per hash by the server: %lld (goal <= %lld)\n", static_cast<long long>(perHash),
                static_cast<long long>(byteGoal));
    std::printf("goal share <= 1.5x disk: %s\n", ratio <= 1.5 ? "met" : "missed");
    std::printf("goal bytes <= 16 MiB + 64 KiB: %s\n", perHash <= byteGoal ? "met" : "missed");
    return 0;
}
