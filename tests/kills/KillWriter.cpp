// Writes one kind of stored value over and over, printing the number of each write once it
// has returned, until it is killed. The kill test reads the stores back after SIGKILL.
//
//   tovalu-kill-writer store|history|hashcache|library|commentcache
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <cstdio>
#include <cstring>

#include "network/FileHashCache.h"
#include "storage/CacheManager.h"
#include "storage/HistoryManager.h"
#include "storage/LibraryStore.h"
#include "storage/Store.h"
#include "support/AppIdentity.h"
#include "support/TvlCategory.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    AppIdentity::apply();
    if (argc != 2) {
        std::fprintf(stderr, "usage: tovalu-kill-writer store|history|hashcache|library|commentcache\n");
        return 2;
    }
    const char* mode = argv[1];
    // A real file: the hash cache trusts an entry only while its file is there, unchanged.
    const QUrl video = QUrl::fromLocalFile(QDir::homePath() + QStringLiteral("/episode.mkv"));
    if (std::strcmp(mode, "hashcache") == 0) {
        QFile file(video.toLocalFile());
        if (!file.exists() && (!file.open(QIODevice::WriteOnly) || file.write("video") != 5)) {
            return 1;
        }
    }
    for (qint64 n = 1;; ++n) {
        bool ok = true;
        if (std::strcmp(mode, "store") == 0) {
            ok = Store::shared().setInt(n, QStringLiteral("killProbe")) &&
                 Store::shared().setString(QString::number(n).repeated(50), QStringLiteral("killText"));
        } else if (std::strcmp(mode, "history") == 0) {
            HistoryManager::shared().saveWatchTime(QStringLiteral("1001"), static_cast<double>(n));
        } else if (std::strcmp(mode, "hashcache") == 0) {
            ok = !FileHashCache(LibraryStore::shared())
                      .storeHash(video, *TvlCategory::md5String(QString::number(n)));
        } else if (std::strcmp(mode, "library") == 0) {
            // Every part of one file's row in one transaction: a kill must never split them.
            LibraryStore& library = LibraryStore::shared();
            const QString hash = *TvlCategory::md5String(QString::number(n));
            ok = library.inTransaction([&] {
                return library.storeHash(LibraryStore::keyForUrl(video), video, hash, SourceStamp{n, n}) &&
                       library.recordAutomaticMatch(video,
                                                    MatchChoice::episode(1001, QString::number(n), {})) &&
                       library.setChoice(hash, MatchChoice::episode(n, {}, {}).toJson(), n,
                                         LibraryStore::userSource) &&
                       library.saveWatchPosition(QStringLiteral("1001"), static_cast<double>(n));
            });
        } else if (std::strcmp(mode, "commentcache") == 0) {
            CacheManager::shared().storeData(
                1001, QStringLiteral("key"),
                "{\"n\": " + QByteArray::number(n) + ", \"pad\": \"" + QByteArray(4096, 'x') + "\"}");
        } else {
            return 2;
        }
        if (!ok) {
            return 1;
        }
        std::printf("%lld\n", static_cast<long long>(n));
        std::fflush(stdout);
    }
}
