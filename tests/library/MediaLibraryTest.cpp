// The library over real folders and a real library database: scans, the watcher, rescans,
// what a user's marks do, and folders that are gone or closed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include "library/LibraryScanner.h"
#include "library/MediaLibrary.h"
#include "storage/LibraryStore.h"
#include "storage/Preferences.h"
#include "storage/Store.h"
#include "support/MediaFixtures.h"
#include "support/TestProfile.h"

using tovalu::test::TestProfile;

namespace {

void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("not really a video");
}

// The file names each series lists, "title: a b" per series.
QStringList outline(MediaLibrary& library) {
    QStringList lines;
    for (const LibrarySeries& series : library.model()->content().series) {
        QStringList names;
        for (const LibraryEpisode& e : series.episodes) {
            names.append(e.item.url.fileName());
        }
        lines.append(series.title + ": " + names.join(' '));
    }
    return lines;
}

class MediaLibraryTest : public testing::Test {
protected:
    void SetUp() override {
        root = TestProfile::makeDir("anime");
        profile = TestProfile::makeDir("profile");
        store = std::make_unique<Store>(profile);
        preferences = std::make_unique<Preferences>(*store);
        database = std::make_unique<LibraryStore>(profile);
        library = std::make_unique<MediaLibrary>(*preferences, *database);
    }

    // Waits for the scan under way (or the one about to start) to end.
    void waitForScan(QSignalSpy& finished, int count = 1) {
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= count, 20000);
    }

    QString root;
    QString profile;
    std::unique_ptr<Store> store;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<LibraryStore> database;
    std::unique_ptr<MediaLibrary> library;
};

}  // namespace

TEST_F(MediaLibraryTest, ScansFoldersIntoSeriesAndFollowsChangesOnDisk) {
    touch(root + "/Show/[G] Show - 02 [1080p].mkv");
    touch(root + "/Show/[G] Show - 01 [1080p].mkv");
    touch(root + "/Show/[G] Show - 01 [1080p].ass");  // not a video
    touch(root + "/Show/.hidden - 03.mkv");           // hidden entries are left out
    touch(root + "/Other/Deep/Other - 05.mp4");
    QSignalSpy finished(library.get(), &MediaLibrary::scanFinished);
    ASSERT_TRUE(library->addFolder(root));
    waitForScan(finished);
    EXPECT_EQ(preferences->libraryFolders(), QStringList{QDir::cleanPath(root)});
    EXPECT_EQ(outline(*library), (QStringList{"Other: Other - 05.mp4",
                                              "Show: [G] Show - 01 [1080p].mkv [G] Show - 02 [1080p].mkv"}));
    EXPECT_TRUE(library->watchedFolders().contains(root + "/Other/Deep"));

    // A new file and a removed one are noticed by the watcher, without asking.
    touch(root + "/Show/[G] Show - 03 [1080p].mkv");
    QFile::remove(root + "/Other/Deep/Other - 05.mp4");
    QTRY_COMPARE_WITH_TIMEOUT(outline(*library),
                              QStringList{"Show: [G] Show - 01 [1080p].mkv [G] Show - 02 [1080p].mkv "
                                          "[G] Show - 03 [1080p].mkv"},
                              20000);

    // What the library knows is read again by a new library over the same database.
    MediaLibrary again(*preferences, *database);
    QSignalSpy loaded(&again, &MediaLibrary::contentChanged);
    again.reload();
    QTRY_VERIFY_WITH_TIMEOUT(loaded.count() == 1, 20000);
    EXPECT_EQ(again.model()->content().episodeCount, 3);
}

TEST_F(MediaLibraryTest, MarksAndRemovalsStayAcrossRescansAndLeaveTheFilesAlone) {
    touch(root + "/Show - 01.mkv");
    touch(root + "/Show - 02.mkv");
    QSignalSpy finished(library.get(), &MediaLibrary::scanFinished);
    ASSERT_TRUE(library->addFolder(root));
    waitForScan(finished);
    const QUrl first = QUrl::fromLocalFile(root + "/Show - 01.mkv");
    const QUrl second = QUrl::fromLocalFile(root + "/Show - 02.mkv");

    LibraryItemStore items(*database);
    ASSERT_TRUE(items.saveProgress(second, 0.4, 1440));
    library->setHidden({first}, true);
    library->rescan();
    waitForScan(finished, 2);
    const LibraryContent& content = library->model()->content();
    ASSERT_EQ(content.series.size(), 1);
    ASSERT_EQ(content.series[0].episodes.size(), 1);
    EXPECT_EQ(content.series[0].episodes[0].item.url, second);
    EXPECT_EQ(content.continueWatching.size(), 1);
    EXPECT_EQ(content.hidden, QList<QUrl>{first});
    EXPECT_TRUE(QFile::exists(first.toLocalFile()));

    // Watched past 90 % leaves the continue row; marked unwatched starts again.
    QSignalSpy changed(library.get(), &MediaLibrary::contentChanged);
    ASSERT_TRUE(items.saveProgress(second, 0.93, 1440));
    library->reload();
    QTRY_VERIFY_WITH_TIMEOUT(changed.count() >= 1, 20000);
    EXPECT_TRUE(library->model()->content().continueWatching.isEmpty());
    EXPECT_TRUE(library->model()->content().series[0].episodes[0].item.watched);
    library->setWatched({second}, false);
    QTRY_VERIFY_WITH_TIMEOUT(changed.count() >= 2, 20000);
    EXPECT_EQ(library->model()->content().series[0].episodes[0].progress(), LibraryEpisode::Progress::none);

    // Brought back, the hidden file shows again.
    library->setHidden({first}, false);
    QTRY_COMPARE_WITH_TIMEOUT(library->model()->content().episodeCount, 2, 20000);
}

// An unplugged disk or a folder renamed away: one clear error, and what the library knew of
// it stays until the folder is back. A folder removed from the list takes its files along,
// except those the user played.
TEST_F(MediaLibraryTest, AVanishedFolderKeepsItsFilesAndSaysSo) {
    const QString mount = root + "/mount";
    touch(mount + "/Show - 01.mkv");
    touch(mount + "/Show - 02.mkv");
    QSignalSpy finished(library.get(), &MediaLibrary::scanFinished);
    QSignalSpy failed(library.get(), &MediaLibrary::failed);
    ASSERT_TRUE(library->addFolder(mount));
    waitForScan(finished);
    ASSERT_EQ(library->model()->content().episodeCount, 2);

    ASSERT_TRUE(QDir().rename(mount, root + "/elsewhere"));
    library->rescan();
    waitForScan(finished, 2);
    ASSERT_EQ(failed.count(), 1);
    const Error error = failed.first().first().value<Error>();
    EXPECT_TRUE(error.is(LibraryScanner::errorDomain, LibraryScanner::folderMissing));
    EXPECT_TRUE(error.description().contains(mount)) << error.description().toStdString();
    EXPECT_EQ(library->model()->content().episodeCount, 2);

    // Adding a folder that is not there is refused with the same kind of error.
    EXPECT_FALSE(library->addFolder(root + "/nothing here"));
    EXPECT_EQ(failed.count(), 2);

    ASSERT_TRUE(QDir().rename(root + "/elsewhere", mount));
    LibraryItemStore(*database).saveProgress(QUrl::fromLocalFile(mount + "/Show - 01.mkv"), 0.5, 60);
    library->removeFolder(mount);
    waitForScan(finished, 3);
    EXPECT_EQ(outline(*library), QStringList{"Show: Show - 01.mkv"});
}

// Closed folders, seen as an unprivileged user sees them (root reads everything): the folder
// itself is an error; a closed sub-folder is skipped, and its files stay in the library.
TEST(LibraryScanner, ClosedFoldersAreErrorsAndKeepWhatWasKnown) {
    const QString root = TestProfile::makeDir("closed");
    for (QString dir = root; dir.startsWith(TestProfile::root()); dir = QFileInfo(dir).path()) {
        QFile::setPermissions(dir, QFile::permissions(dir) | QFileDevice::ExeOther | QFileDevice::ReadOther);
    }
    touch(root + "/open/Show - 01.mkv");
    touch(root + "/locked/Show - 02.mkv");
    QDir().mkpath(root + "/shut");
    for (const QString& dir : {root + "/open", root + "/locked"}) {
        QFile::setPermissions(dir, QFile::permissions(dir) | QFileDevice::ExeOther | QFileDevice::ReadOther);
    }
    QFile::setPermissions(root + "/locked",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(root + "/shut",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Reports as one number: videos found, unreadable folders, and the error's code.
    const auto scanAsUser = [](const QString& folder) {
        const auto code = [&folder] {
            const LibraryScanner::Result result = LibraryScanner::scan(folder);
            return int(result.videos.size()) * 100 + int(result.unreadable.size()) * 10 +
                   (result.error ? result.error->code() : 0);
        };
        if (geteuid() != 0) {
            return code();
        }
        const pid_t child = fork();
        if (child == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0) {
                _exit(255);
            }
            _exit(code());
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(scanAsUser(root), 120);  // one video, two closed folders, no error
    EXPECT_EQ(scanAsUser(root + "/shut"), LibraryScanner::folderUnreadable);

    // The store keeps the files under a folder the scan could not read.
    const QString profile = TestProfile::makeDir("profile");
    LibraryStore database(profile);
    LibraryItemStore items(database);
    const QUrl open = QUrl::fromLocalFile(root + "/open/Show - 01.mkv");
    const QUrl locked = QUrl::fromLocalFile(root + "/locked/Show - 02.mkv");
    ASSERT_TRUE(items.syncFolder(root, {{open, 1, 1}, {locked, 1, 1}}));
    ASSERT_TRUE(items.syncFolder(root, {{open, 1, 1}}, {root + "/locked"}));
    EXPECT_EQ(items.items().size(), 2);
    ASSERT_TRUE(items.syncFolder(root, {{open, 1, 1}}));
    EXPECT_EQ(items.items().size(), 1);
}

TEST_F(MediaLibraryTest, AConfirmedMappingIsKeptAsTheUsersChoicesAndAnUnreadableFileIsSaid) {
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(root + "/Stars/Stars - 01.mkv", "first");
    write(root + "/Stars/Stars - 02.mkv", "second");
    write(root + "/Stars/Stars - 03.mkv", "third");
    QSignalSpy finished(library.get(), &MediaLibrary::scanFinished);
    ASSERT_TRUE(library->addFolder(root));
    waitForScan(finished);
    const auto url = [this](const char* name) { return QUrl::fromLocalFile(root + "/Stars/" + name); };
    // The third file goes before it is stored (a vanished mount): it is said, the rest kept.
    ASSERT_TRUE(QFile::remove(root + "/Stars/Stars - 03.mkv"));
    QSignalSpy applied(library.get(), &MediaLibrary::mappingApplied);
    QSignalSpy failed(library.get(), &MediaLibrary::failed);
    library->applyMapping({{url("Stars - 01.mkv"), EpisodeMapping::Episode{101, "第1话 出航"}},
                           {url("Stars - 02.mkv"), EpisodeMapping::Episode{102, "第2话 灯塔"}},
                           {url("Stars - 03.mkv"), EpisodeMapping::Episode{103, "第3话"}}},
                          "星海旅人", "tvseries");
    QTRY_COMPARE_WITH_TIMEOUT(applied.count(), 1, 20000);
    EXPECT_EQ(applied.first().first().toInt(), 2);
    EXPECT_EQ(failed.count(), 1);
    ASSERT_FALSE(library->model()->content().series.isEmpty());
    const LibrarySeries& series = library->model()->content().series.first();
    EXPECT_EQ(series.title, "星海旅人");
    EXPECT_EQ(series.type, "tvseries");
    ASSERT_EQ(series.episodes.size(), 2);
    EXPECT_EQ(series.episodes[0].title, "第1话 出航");
    // Kept as the user's choice: a new library over the same database reads it back.
    MediaLibrary again(*preferences, *database);
    QSignalSpy changed(&again, &MediaLibrary::contentChanged);
    again.reload();
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 20000);
    EXPECT_EQ(again.model()->content().series.first().title, "星海旅人");
}

TEST_F(MediaLibraryTest, AnEpisodesPictureTellsItsLengthBeforeItIsPlayed) {
    const QString show = root + "/Show";
    QDir().mkpath(show);
    ASSERT_TRUE(QFile::copy(tovalu::test::mediaPath("ten-seconds.mp4"), show + "/Show - 01.mp4"));
    QSignalSpy finished(library.get(), &MediaLibrary::scanFinished);
    ASSERT_TRUE(library->addFolder(root));
    waitForScan(finished);
    const QModelIndex episode = library->model()->index(0, 0, library->model()->index(0, 0));
    EXPECT_EQ(episode.data(LibraryModel::LengthRole).toDouble(), 0);
    // Asked as the screen draws the row; the row changes in place, the lists are not reset.
    QSignalSpy resets(library->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(library->model(), &QAbstractItemModel::dataChanged);
    library->thumbnails()->thumbnail(episode.data(LibraryModel::UrlRole).toUrl(),
                                     episode.data(LibraryModel::StampRole).toString());
    QTRY_VERIFY_WITH_TIMEOUT(!library->model()->content().series.isEmpty() &&
                                 library->model()->content().series.first().episodes.first().item.length > 9,
                             20000);
    EXPECT_EQ(changed.count(), 1);
    // …and keeps it for the next start.
    QTRY_VERIFY_WITH_TIMEOUT(LibraryItemStore(*database).items().value(0).length > 9, 20000);
    EXPECT_EQ(resets.count(), 0);
}
