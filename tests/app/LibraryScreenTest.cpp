// The library screen in the launched player: over the player while nothing plays, an episode
// played from it with the rest of its series, and back where it was with the progress made.
#include <gtest/gtest.h>

#include <QAction>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include "app/AppDelegate.h"
#include "app/MainMenu.h"
#include "library/LibraryModel.h"
#include "library/MediaLibrary.h"
#include "library/ThumbnailMaker.h"
#include "match/MatchOutlineView.h"
#include "match/SearchViewController.h"
#include "media/MediaPlayer.h"
#include "player/library/LibraryListView.h"
#include "player/library/LibraryView.h"
#include "player/library/RematchDialog.h"
#include "session/PlaybackSession.h"
#include "storage/Preferences.h"
#include "support/FakeService.h"
#include "support/MediaFixtures.h"
#include "support/TestProfile.h"
#include "ui/HudView.h"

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
    // No pictures are decoded beside the playing video.
    QTRY_VERIFY_WITH_TIMEOUT(delegate.library()->thumbnails()->isPaused(), 20000);
    ASSERT_EQ(session->playList().size(), 2u);
    EXPECT_EQ(session->playList()[1]->url().fileName(), "[G] Show - 02 [1080p].mp4");

    // Stopped halfway: back to the library, on the same episode, with its progress and a place
    // in the continue row.
    session->seek(0.5);
    QTRY_VERIFY_WITH_TIMEOUT(session->progress() >= 0.45, 20000);
    session->stop();
    QTRY_VERIFY_WITH_TIMEOUT(model->continueIndex().isValid(), 20000);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_FALSE(delegate.library()->thumbnails()->isPaused());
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

// A path named on the command line that is not there is said over the library, which covers
// the empty player: not only on the standard error.
TEST(LibraryScreen, AMissingPathFromTheCommandLineIsSaidOverTheLibrary) {
    MediaPlayer::setInstanceArguments({QStringLiteral("--aout=dummy")});
    Preferences::shared().host.set(QStringLiteral("http://127.0.0.1:9"));
    const QString missing = TestProfile::makeDir(QStringLiteral("gone")) + QStringLiteral("/Episode 01.mkv");
    AppDelegate delegate;
    delegate.setLaunchPaths({QUrl::fromLocalFile(missing)});
    delegate.applicationDidFinishLaunching();
    LibraryView* screen = delegate.libraryView();
    QTRY_VERIFY_WITH_TIMEOUT(delegate.library()->isLoaded(), 20000);
    ASSERT_TRUE(screen->isVisible());
    const auto shownError = [&]() -> HudView* {
        for (HudView* note : screen->findChildren<HudView*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (note->kind() == HudView::Kind::error && !note->isHiding()) return note;
        }
        return nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(shownError() != nullptr, 10000);
    EXPECT_TRUE(shownError()->text().contains(QStringLiteral("Episode 01.mkv")))
        << shownError()->text().toStdString();
    EXPECT_TRUE(shownError()->isVisible());
    EXPECT_TRUE(screen->isVisible());
}

// A folder the service did not know is matched by hand: the anime searched and picked, its
// episodes mapped by number and shown, and only the user's yes stores them.
TEST(LibraryScreen, ARematchedFolderTakesTheConfirmedEpisodes) {
    MediaPlayer::setInstanceArguments({QStringLiteral("--aout=dummy")});
    FakeService service;
    ASSERT_TRUE(service.start());
    QJsonArray episodes;
    for (const auto& [id, title] : {std::pair{101, "第1话 出航"}, {102, "第2话 灯塔"}, {103, "第3话 归航"}}) {
        episodes.append(QJsonObject{{"episodeId", id},
                                    {"animeId", 10},
                                    {"animeTitle", "Drifter Stars"},
                                    {"episodeTitle", title},
                                    {"type", "tvseries"},
                                    {"typeDescription", "TV动画"}});
    }
    service.setCatalogue(QJsonObject{{"episodes", episodes}});
    Preferences::shared().host.set(service.hostUrl());
    const QString folder = TestProfile::makeDir(QStringLiteral("anime"));
    // Each its own content: a choice is kept by the file's hash.
    for (const char* name : {"[G] Drifter - 01.mp4", "[G] Drifter - 02.mp4", "[G] Drifter - 05.mp4"}) {
        QFile file(copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QString::fromUtf8(name))
                       ->url()
                       .toLocalFile());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(name);
    }
    Preferences::shared().setLibraryFolders({folder});

    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    LibraryModel* model = delegate.library()->model();
    QTRY_COMPARE_WITH_TIMEOUT(model->content().episodeCount, 3, 20000);
    const QModelIndex drifter = model->seriesIndex(model->content().series.first().key);
    ASSERT_FALSE(drifter.data(LibraryModel::MatchedRole).toBool());
    QPointer<RematchDialog> dialog = delegate.libraryView()->rematch(drifter);
    ASSERT_TRUE(dialog);
    // The search starts with the series' title; any episode of the anime picks it.
    MatchOutlineView* results = dialog->searchPanel()->outlineView();
    QTRY_COMPARE_WITH_TIMEOUT(results->model()->rowCount(), 1, 20000);
    results->setCurrentIndex(results->model()->index(1, 0, results->model()->index(0, 0)));
    dialog->searchPanel()->doubleAction();
    QTreeWidget* list = dialog->confirmationList();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    QStringList shown;
    for (int row = 0; row < 3; ++row) {
        shown.append(list->topLevelItem(row)->text(0) + " → " + list->topLevelItem(row)->text(1));
    }
    EXPECT_EQ(shown, (QStringList{"[G] Drifter - 01.mp4 → 第1话 出航", "[G] Drifter - 02.mp4 → 第2话 灯塔",
                                  "[G] Drifter - 05.mp4 → 保持不变"}));
    // Nothing is stored before the yes.
    EXPECT_FALSE(model->content().series.first().matched);

    QSignalSpy applied(delegate.library(), &MediaLibrary::mappingApplied);
    dialog->confirmButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(applied.count(), 1, 20000);
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
    const LibrarySeries& matched = model->content().series.first();
    EXPECT_EQ(matched.title, "Drifter Stars");
    ASSERT_EQ(matched.episodes.size(), 2);
    EXPECT_EQ(matched.episodes[1].title, "第2话 灯塔");
    EXPECT_EQ(model->seriesIndex(matched.key).data(LibraryModel::DetailRole).toString(), "TV动画 · 2 集");
    delegate.libraryView()->seriesView()->setCurrentIndex(model->seriesIndex(matched.key));
    EXPECT_EQ(delegate.libraryView()->seriesHeader()->text(), "TV动画 · 2 集");
    EXPECT_EQ(model->content().series.last().episodes.first().item.url.fileName(), "[G] Drifter - 05.mp4");
}
