// Background matching of the library's files against the fake service over loopback.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include "library/LibraryMatcher.h"
#include "library/MediaLibrary.h"
#include "network/NetworkManager.h"
#include "storage/LibraryStore.h"
#include "storage/Preferences.h"
#include "support/CatalogueEpisodes.h"
#include "support/FakeService.h"
#include "support/TestProfile.h"

using tovalu::test::TestProfile;
using tovalu::test::catalogueKnowing;

namespace {

// Writes the file and gives the hash the service knows it by (its first 16 MiB: all of it).
QString writeClip(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // The hash comes from the bytes in memory, not from reading the file back. The file is closed
    // by its destructor on return, so a later scan finds the whole content.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// Members are destroyed in reverse order, so the matcher goes before the library it points to, and
// the service goes last. Preferences, store and network manager are the shared ones, not fresh per
// fixture.
struct MatcherFixture {
    MatcherFixture() {
        EXPECT_TRUE(service.start());
        // The address is read once the service has started, and set before a test scans, so that
        // match requests reach the fake service.
        Preferences::shared().host.set(service.hostUrl());
        known = writeClip(folder + "/[G] Known - 01.mkv", "known clip bytes");
        writeClip(folder + "/[G] Unknown - 01.mkv", "unknown clip bytes");
        service.setCatalogue(catalogueKnowing(known));
    }

    // Scans the folder and waits for the matcher's round to end.
    void scanAndMatch() {
        // The spy is connected before the rescan so that an early signal is not missed, and is new
        // on each call so that an earlier round's signal does not count.
        QSignalSpy idle(&matcher, &LibraryMatcher::idle);
        library.rescan();
        QTRY_VERIFY_WITH_TIMEOUT(!idle.isEmpty(), 20000);
    }

    FakeService service;
    const QString folder = TestProfile::makeDir("anime");
    QString known;
    MediaLibrary library{Preferences::shared(), LibraryStore::shared()};
    LibraryMatcher matcher{NetworkManager::shared(), LibraryStore::shared(), &library, nullptr};
};

}  // namespace

TEST(LibraryMatcher, MatchesScannedFilesOnceAndGroupsThemUnderTheirAnime) {
    MatcherFixture f;
    Preferences::shared().setLibraryFolders({f.folder});
    f.scanAndMatch();
    // One request for each of the two clips, the known and the unknown.
    EXPECT_EQ(f.service.requestsFor(FakeService::matchPath()).size(), 2);
    // The model may catch up only after the matcher is idle, so its content is polled rather than
    // checked at once.
    QTRY_COMPARE_WITH_TIMEOUT(f.library.model()->content().series.size(), 2, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(f.library.model()->content().series.first().matched, 20000);
    const LibrarySeries& matched = f.library.model()->content().series.first();
    EXPECT_EQ(matched.title, "星海旅人");
    EXPECT_EQ(matched.episodes.first().title, "第1话 出航");
    EXPECT_EQ(matched.episodes.first().item.hash, f.known);

    // A rescan asks nothing again: the match is kept, the unknown file was asked this run.
    f.scanAndMatch();
    // The count is cumulative: still 2 means the second round sent nothing, where asking again for
    // one clip would make it 3.
    EXPECT_EQ(f.service.requestsFor(FakeService::matchPath()).size(), 2);
}

TEST(LibraryMatcher, AFailingServiceEndsTheRoundWithoutAskingForEveryFile) {
    MatcherFixture f;
    f.service.script(FakeService::matchPath(), FakeService::faultAnswer(FakeService::Fault::http500Html));
    Preferences::shared().setLibraryFolders({f.folder});
    f.scanAndMatch();
    // Two clips are waiting, so a single request shows that the round stopped at the first
    // failure. The files are still listed, as unmatched series.
    EXPECT_EQ(f.service.requestsFor(FakeService::matchPath()).size(), 1);
    EXPECT_FALSE(f.library.model()->content().series.first().matched);
}
