// The library screen in the launched player: over the player while nothing plays, an episode
// played from it with the rest of its series, and back where it was with the progress made.
#include <gtest/gtest.h>

#include <QAction>
#include <QSignalSpy>
#include <QTest>

#include "app/AppDelegate.h"
#include "app/MainMenu.h"
#include "library/LibraryModel.h"
#include "library/MediaLibrary.h"
#include "media/MediaPlayer.h"
#include "player/library/LibraryListView.h"
#include "player/library/LibraryView.h"
#include "session/PlaybackSession.h"
#include "storage/Preferences.h"
#include "support/MediaFixtures.h"
#include "support/TestProfile.h"

using namespace tovalu::test;

TEST(LibraryScreen, PlaysAnEpisodeWithItsSeriesAndComesBackWhereItWas) {
    MediaPlayer::setInstanceArguments({QStringLiteral("--aout=dummy")});
    Preferences::shared().host.set(QStringLiteral("http://127.0.0.1:9"));
    const QString folder = TestProfile::makeDir(QStringLiteral("anime"));
    copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("[G] Show - 02 [1080p].mp4"));
    copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("[G] Show - 01 [1080p].mp4"));
    copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("Other - 01.mp4"));
    Preferences::shared().setLibraryFolders({folder});

    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    LibraryView* screen = delegate.libraryView();
    ASSERT_NE(screen, nullptr);
    LibraryModel* model = delegate.library()->model();
    QTRY_COMPARE_WITH_TIMEOUT(model->content().episodeCount, 3, 20000);
    EXPECT_TRUE(screen->isVisible());

    // The first series is chosen with its first episode; Enter plays it, the next one after it.
    const QModelIndex show = model->seriesIndex(model->content().series.first().key);
    ASSERT_EQ(show.data().toString(), "Other");
    screen->seriesView()->setCurrentIndex(model->index(1, 0));
    ASSERT_EQ(screen->seriesView()->currentIndex().data().toString(), "Show");
    ASSERT_EQ(screen->episodesView()->currentIndex().data(LibraryModel::UrlRole).toUrl().fileName(),
              "[G] Show - 01 [1080p].mp4");
    PlaybackSession* session = delegate.session();
    QTest::keyClick(screen->episodesView(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(session->isPlaying(), 20000);
    EXPECT_FALSE(screen->isVisible());
    ASSERT_EQ(session->playList().size(), 2u);
    EXPECT_EQ(session->playList()[1]->url().fileName(), "[G] Show - 02 [1080p].mp4");

    // Stopped halfway: back to the library, on the same episode, with its progress and a place
    // in the continue row.
    session->seek(0.5);
    QTRY_VERIFY_WITH_TIMEOUT(session->progress() >= 0.45, 20000);
    session->stop();
    QTRY_VERIFY_WITH_TIMEOUT(model->continueIndex().isValid(), 20000);
    EXPECT_TRUE(screen->isVisible());
    const QModelIndex current = screen->episodesView()->currentIndex();
    EXPECT_EQ(current.data(LibraryModel::UrlRole).toUrl().fileName(), "[G] Show - 01 [1080p].mp4");
    EXPECT_EQ(current.data(LibraryModel::ProgressStateRole).toInt(), int(LibraryEpisode::Progress::partly));
    EXPECT_NEAR(current.data(LibraryModel::ProgressRole).toDouble(), 0.5, 0.1);

    // The menu item steps aside to the player (something is loaded) and back.
    QAction* item = delegate.menu()->item(MainMenu::Item::library);
    item->trigger();
    EXPECT_FALSE(screen->isVisible());
    item->trigger();
    EXPECT_TRUE(screen->isVisible());
}

// A file opened from elsewhere (a drop, the command line) joins the library, and the screen
// steps aside for it.
TEST(LibraryScreen, AFileOpenedFromElsewhereJoinsTheLibrary) {
    MediaPlayer::setInstanceArguments({QStringLiteral("--aout=dummy")});
    Preferences::shared().host.set(QStringLiteral("http://127.0.0.1:9"));
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    LibraryModel* model = delegate.library()->model();
    QTRY_VERIFY_WITH_TIMEOUT(delegate.library()->isLoaded(), 20000);
    EXPECT_EQ(model->content().episodeCount, 0);
    EXPECT_TRUE(delegate.libraryView()->isVisible());

    const QString folder = TestProfile::makeDir(QStringLiteral("downloads"));
    delegate.session()->openFiles({copyMedia(QStringLiteral("ten-seconds.mp4"), folder,
                                             QStringLiteral("[G] Dropped - 03 [720p].mp4"))});
    QTRY_COMPARE_WITH_TIMEOUT(model->content().episodeCount, 1, 20000);
    EXPECT_EQ(model->content().series.first().title, "Dropped");
    EXPECT_FALSE(delegate.libraryView()->isVisible());
}
