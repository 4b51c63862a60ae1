// A share's folder as a library folder: walked through the share's own manager on real
// servers (Apache's mod_dav, Samba's smbd), its episodes matched through the hash cache's
// stamps, and nothing secret kept with the folder list.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include "files/FileManagers.h"
#include "files/PasswordVault.h"
#include "files/ShareError.h"
#include "files/smb/SmbFileManager.h"
#include "files/webdav/WebDavFileManager.h"
#include "library/LibraryMatcher.h"
#include "library/LibraryScanner.h"
#include "library/MediaLibrary.h"
#include "media/MediaPlayer.h"
#include "network/MatchMode.h"
#include "network/NetworkManager.h"
#include "session/PlaybackSession.h"
#include "session/ShareConnector.h"
#include "session/ShareLoginAsker.h"
#include "storage/LibraryStore.h"
#include "storage/Preferences.h"
#include "storage/ShareLocations.h"
#include "support/CatalogueEpisodes.h"
#include "support/FakeService.h"
#include "support/MemoryVault.h"
#include "support/SmbServer.h"
#include "support/WebDavServer.h"

using namespace tovalu::test;

namespace {

// The manager serves its scheme while this lives, as the program registers its own.
class Registered {
public:
    Registered(const QString& scheme, FileManagerProtocol& manager) : scheme_(scheme) {
        FileManagers::registerManager(scheme, manager);
    }
    ~Registered() { FileManagers::unregisterManager(scheme_); }

private:
    QString scheme_;
};

// What the library folder's scan found, as "path size" relative to the root, sorted.
QStringList found(const LibraryScanner::Result& result, const QUrl& root) {
    QStringList lines;
    for (const LibraryItemStore::Found& video : result.videos) {
        EXPECT_GT(video.modifiedMSecs, 0) << video.url.toString().toStdString();
        EXPECT_EQ(video.url.userName(), root.userName());
        lines.append(video.url.path().mid(root.path().size()) + QStringLiteral(" %1").arg(video.size));
    }
    lines.sort();
    return lines;
}

template <typename Server>
void putShow(const Server& server) {
    server.put(QStringLiteral("Show/第1话.mkv"), QByteArray(1000, 'a'));
    server.put(QStringLiteral("Show/第1话.ass"), "[Script Info]\n");  // no video
    server.put(QStringLiteral("Show/Extras/SP 01.mp4"), QByteArray(20, 'b'));
    server.put(QStringLiteral("Show/.trash/old.mkv"), "x");  // hidden
}

const QStringList kShow{QStringLiteral("Extras/SP 01.mp4 20"), QStringLiteral("第1话.mkv 1000")};

}  // namespace

TEST(ShareLibraryScan, WalksAWebDavFolderFromItsListingsAlone) {
    WebDavServer server;
    ASSERT_TRUE(server.start()) << server.errorText().toStdString();
    putShow(server);
    WebDavFileManager manager;
    Registered registered(QStringLiteral("webdav"), manager);
    const QUrl root = server.address(QStringLiteral("Show/"));

    // No login known: the share's own refusal, and nothing walked.
    LibraryScanner::Result refused = LibraryScanner::scan(root.toString());
    ASSERT_TRUE(refused.error);
    EXPECT_TRUE(refused.error->is(ShareError::domain, ShareError::passwordNeeded));

    manager.logins().setPassword(root, WebDavServer::kPassword);
    const LibraryScanner::Result result = LibraryScanner::scan(root.toString());
    ASSERT_FALSE(result.error) << result.error->description().toStdString();
    EXPECT_EQ(found(result, root), kShow);
    EXPECT_EQ(result.folders.size(), 2);
    // Listings only: no file is read to be listed.
    EXPECT_EQ(server.getCount(), 0);

    const LibraryScanner::Result gone =
        LibraryScanner::scan(server.address(QStringLiteral("Gone/")).toString());
    ASSERT_TRUE(gone.error);
    EXPECT_TRUE(gone.error->is(ShareError::domain, ShareError::notFound));
    EXPECT_TRUE(gone.error->description().contains(QStringLiteral("http://"))) << "shown as typed";
}

TEST(ShareLibraryScan, WalksAnSmbFolder) {
    if (const QString why = SmbServer::unavailableReason(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    SmbServer server;
    ASSERT_TRUE(server.start()) << server.errorText().toStdString();
    putShow(server);
    SmbFileManager manager;
    Registered registered(QStringLiteral("smb"), manager);
    const QUrl root = server.address(QStringLiteral("Show/"));
    manager.logins().setPassword(root, SmbServer::kPassword);
    const LibraryScanner::Result result = LibraryScanner::scan(root.toString());
    ASSERT_FALSE(result.error) << result.error->description().toStdString();
    EXPECT_EQ(found(result, root), kShow);
}

// Added from the share browser, scanned, and matched in the background like a local folder;
// the folder list keeps the address and user, never the password.
TEST(ShareLibrary, ASharesEpisodesAreListedAndMatchedThroughTheHashCache) {
    WebDavServer server;
    ASSERT_TRUE(server.start()) << server.errorText().toStdString();
    const QByteArray clip(2000, 'k');
    server.put(QStringLiteral("anime/[G] Known - 01.mkv"), clip);
    WebDavFileManager manager;
    Registered registered(QStringLiteral("webdav"), manager);
    manager.logins().setPassword(server.address(), WebDavServer::kPassword);

    FakeService service;
    ASSERT_TRUE(service.start());
    Preferences::shared().host.set(service.hostUrl());
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(clip, QCryptographicHash::Md5).toHex());
    service.setCatalogue(catalogueKnowing(hash));

    MediaLibrary library(Preferences::shared(), LibraryStore::shared());
    LibraryMatcher matcher(NetworkManager::shared(), LibraryStore::shared(), &library, nullptr);
    QSignalSpy idle(&matcher, &LibraryMatcher::idle);
    QUrl typed = server.address(QStringLiteral("anime"));
    typed.setPassword(WebDavServer::kPassword);
    ASSERT_TRUE(library.addFolder(typed.toString()));
    QTRY_VERIFY_WITH_TIMEOUT(!idle.isEmpty(), 30000);

    const QStringList folders = Preferences::shared().libraryFolders();
    ASSERT_EQ(folders.size(), 1);
    EXPECT_EQ(QUrl(folders.first()), server.address(QStringLiteral("anime/")));
    EXPECT_FALSE(folders.first().contains(QStringLiteral("sesame")));
    EXPECT_TRUE(library.watchedFolders().isEmpty()) << "a share is no folder to watch";

    QTRY_VERIFY_WITH_TIMEOUT(
        !library.model()->content().series.isEmpty() && library.model()->content().series.first().matched,
        30000);
    const LibrarySeries& series = library.model()->content().series.first();
    EXPECT_EQ(series.title, "星海旅人");
    EXPECT_EQ(series.episodes.first().item.hash, hash);
    EXPECT_EQ(series.episodes.first().item.url.scheme(), "webdav");
    EXPECT_EQ(service.requestsFor(FakeService::matchPath()).size(), 1);

    // Added again (the same folder, written otherwise): only rescanned, and nothing asked again.
    idle.clear();
    ASSERT_TRUE(library.addFolder(server.address(QStringLiteral("anime/")).toString()));
    QTRY_VERIFY_WITH_TIMEOUT(!idle.isEmpty(), 30000);
    EXPECT_EQ(Preferences::shared().libraryFolders().size(), 1);
    EXPECT_EQ(service.requestsFor(FakeService::matchPath()).size(), 1);
}

// The hash cache trusts the share's own stamp: a share file hashed once is matched again from a
// listing of it (taken on a worker) and not read.
TEST(ShareLibrary, AShareFileHashedOnceIsMatchedAgainWithoutReadingIt) {
    WebDavServer server;
    ASSERT_TRUE(server.start()) << server.errorText().toStdString();
    const QByteArray clip(3000, 'm');
    server.put(QStringLiteral("anime/ep01.mkv"), clip);
    WebDavFileManager manager;
    Registered registered(QStringLiteral("webdav"), manager);
    manager.logins().setPassword(server.address(), WebDavServer::kPassword);
    FakeService service;
    ASSERT_TRUE(service.start());
    Preferences::shared().host.set(service.hostUrl());
    Preferences::shared().fastMatch.set(true);
    const FileRef file = manager.fileWithUrl(server.address(QStringLiteral("anime/ep01.mkv")));

    const auto match = [&] {
        std::optional<Response<MatchCollection>> answer;
        NetworkManager::shared().matchWithFile(*file, MatchMode::hashAndFileName, {},
                                               [&](const Response<MatchCollection>& r) { answer = r; });
        EXPECT_TRUE(waitFor([&] { return answer.has_value(); }, 30000));
    };
    match();
    // The clip, and the refusal that asked for the login.
    const qint64 read = server.bytesSent(QStringLiteral("anime/ep01.mkv"));
    EXPECT_GE(read, clip.size());
    match();
    EXPECT_EQ(server.bytesSent(QStringLiteral("anime/ep01.mkv")), read) << "read again";
    EXPECT_EQ(service.requestsFor(FakeService::matchPath()).size(), 2);
    // Changed on the share: hashed afresh.
    server.put(QStringLiteral("anime/ep01.mkv"), QByteArray(3001, 'n'));
    match();
    EXPECT_GE(server.bytesSent(QStringLiteral("anime/ep01.mkv")), read + 3001);
}

namespace {

// Gives the password when asked, and counts the questions.
class CountingAsker final : public ShareLoginAsker {
public:
    void askPassword(const Request&, std::function<void(std::optional<QString>)> done) override {
        ++asked;
        done(WebDavServer::kPassword);
    }
    int asked = 0;
};

}  // namespace

// The next start of the program: the library's share folder is scanned once its login is
// known, from the keyring when it is kept there, else from the user, asked once.
TEST(ShareLibrary, AfterARestartTheScanTakesTheShareLoginFromTheKeyringFirst) {
    MediaPlayer::setInstanceArguments({QStringLiteral("--aout=dummy")});
    WebDavServer server;
    ASSERT_TRUE(server.start()) << server.errorText().toStdString();
    server.put(QStringLiteral("anime/ep01.mkv"), "x");
    const QUrl folder = server.address(QStringLiteral("anime/"));
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "kept in the keyring" : "nothing kept");
        WebDavFileManager manager;  // a new run: no password in memory
        Registered registered(QStringLiteral("webdav"), manager);
        MemoryVault vault;
        if (kept) vault.kept.insert(ShareConnector::vaultKey(folder), WebDavServer::kPassword);
        ShareLocations locations(Preferences::shared().store(), KeyName::webDavLoginInfo);
        CountingAsker asker;
        ShareConnector connector(manager, vault, locations, asker);
        PlaybackSession session(PlayerServices::shared());
        session.setShareConnector(&connector);
        Preferences::shared().setLibraryFolders({folder.toString()});
        MediaLibrary library(Preferences::shared(), LibraryStore::shared());
        library.attach(&session);
        QSignalSpy failed(&library, &MediaLibrary::failed);
        QSignalSpy finished(&library, &MediaLibrary::scanFinished);
        library.rescan();
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 30000);
        EXPECT_EQ(finished.first().first().toInt(), 1);
        EXPECT_TRUE(failed.isEmpty());
        EXPECT_EQ(asker.asked, kept ? 0 : 1);
    }
}
