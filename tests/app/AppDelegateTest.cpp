/*
 * Drives a real AppDelegate from launch to quit, with a fake service answering its update checks.
 * Each test builds a Launched, which starts the service and stores its address in the preferences,
 * adds the launch options it needs, and only then calls applicationDidFinishLaunching. From there
 * the checks go through the main window controller: its content controller is the player screen,
 * which also presents the version and preferences panels. Answers from the service and folder
 * listings arrive through the event loop, so tests that depend on them wait for a signal or poll
 * with the QTRY macros.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "app/AppDelegate.h"
#include "app/AppVersionViewController.h"
#include "files/LocalPath.h"
#include "media/MediaPlayer.h"
#include "player/PlayerViewController.h"
#include "settings/GlobalSettingViewController.h"
#include "storage/Preferences.h"
#include "support/FakeService.h"
#include "support/OmkLog.h"
#include "support/TestProfile.h"
#include "ui/WindowController.h"

namespace {

using tovalu::test::TestProfile;

// Keeps only the last path component of each entry, in play list order, so one comparison covers
// content, order and duplicates. Files of the same name in different folders look alike here.
QStringList playListNames(PlayerViewController* player) {
    QStringList names;
    for (const FileRef& file : player->player()->playList()) {
        names.append(file->url().fileName());
    }
    return names;
}

// A delegate launched against the fake service, whose update answer names version.
struct Launched {
    // Declared before the delegate, so it is built first and destroyed last: the delegate can
    // still reach the service while it shuts down.
    FakeService service;
    AppDelegate delegate;

    // The default "1" equals the running build, so a plain Launched shows no version panel. A test
    // that wants one passes a higher number: "121" becomes the short version "0.121" that the
    // panel's title shows.
    explicit Launched(const QString& version = QStringLiteral("1")) {
        QJsonObject update{{"version", version},
                           {"shortVersion", QStringLiteral("0.") + version},
                           {"url", QStringLiteral("http://127.0.0.1:9/get")},
                           {"desc", QStringLiteral("新的构建")}};
        service.setCatalogue(QJsonObject{{"episodes", QJsonArray()}, {"update", update}});
        // EXPECT rather than ASSERT, because the ASSERT macros return from the function and cannot
        // be used in a constructor.
        EXPECT_TRUE(service.start());
        // Has to be stored before applicationDidFinishLaunching, which sends the start-up check to
        // this host.
        Preferences::shared().host.set(service.hostUrl());
    }

    ViewController* content() { return delegate.mainWindowController()->contentViewController(); }

    // The presenter lists every kind of controller it shows, so the cast picks out the version
    // panels. A dismissed panel leaves that list before it is deleted, so this counts the panels
    // on screen, not the objects alive.
    QList<AppVersionViewController*> panels() {
        QList<AppVersionViewController*> found;
        for (ViewController* presented : content()->presentedViewControllers()) {
            if (auto* panel = qobject_cast<AppVersionViewController*>(presented)) {
                found.append(panel);
            }
        }
        return found;
    }
};

// Fills in nothing but the version, for handing an answer straight to handleUpdateResponse without
// the network. A default Response, by contrast, carries no result at all.
Response<UpdateInfo> answer(const QString& version) {
    Response<UpdateInfo> response;
    UpdateInfo info;
    info.version = version;
    response.result = info;
    return response;
}

}  // namespace

TEST(AppDelegateTest, StartUpShowsThePlayerWindowWithItsMenus) {
    Launched app;
    app.delegate.applicationDidFinishLaunching();

    WindowController* windowController = app.delegate.mainWindowController();
    QMainWindow* window = windowController->window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tovalu"));
    // The cast proves the type of the content; the comparison below proves that the delegate hands
    // out this same object and not a second player.
    auto* player = qobject_cast<PlayerViewController*>(windowController->contentViewController());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->size(), QSize(800, 600));
    EXPECT_EQ(app.delegate.playerViewController(), player);

    // The menus themselves are MainMenuTest's.
    QMenuBar* bar = window->menuBar();
    ASSERT_EQ(bar, app.delegate.mainMenu());
    // An ASSERT, since first() on the next line needs a list that is not empty.
    ASSERT_EQ(bar->actions().size(), 5);
    EXPECT_EQ(bar->actions().first()->menu(), app.delegate.fileMenu());
    // Looked up by tag, so finding the item does not depend on its label or its place in the menu.
    QAction* open = AppDelegate::menuItemWithTag(app.delegate.fileMenu(), AppDelegate::kOpenItemTag);
    ASSERT_NE(open, nullptr);
    // QMenu draws what follows the tab in the shortcut column, which is how one item can show both
    // of its key combinations.
    EXPECT_EQ(open->text(), QStringLiteral("打开…\tCtrl+O, Ctrl+N"));
    EXPECT_EQ(open->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_O), QKeySequence(Qt::CTRL | Qt::Key_N)}));
    // The player screen has taken the item over.
    EXPECT_TRUE(open->isEnabled());
}

TEST(AppDelegateTest, UpdateAnswerDecidesWhetherThePanelShows) {
    Launched app;
    app.delegate.applicationDidFinishLaunching();
    // The start-up check asked the service (whose version equals the running build's, 1).
    QTRY_VERIFY(!app.service.requestsFor(FakeService::updatePath()).isEmpty());

    struct Case {
        QString version;
        // Stored as lastUpdateVersion before the answer is handled; it stands for the version the
        // user has already been told about.
        QString lastShown;
        bool shown;
    };
    const QList<Case> cases = {
        {"1", "0", false},  // the running build itself
        {"0", "0", false},  // older
        {"", "0", false},   // empty never counts as newer
        {"2", "2", false},  // already announced
        {"10", "2", true},  // numeric comparison
    };
    // The case that shows a panel has to stay last. Nothing dismisses a panel between rounds, and
    // panels() counts all that are still presented, so a later case expecting none would find the
    // old one.
    for (const Case& c : cases) {
        // With "0" stored, version "1" is newer than the announced one and is still refused,
        // because it equals the running build. With "2" stored, "10" shows only if compared as a
        // number; as text it would sort before "2".
        Preferences::shared().lastUpdateVersion.set(c.lastShown);
        // A new spy for each round, so its count starts at zero.
        QSignalSpy presented(&app.delegate, &AppDelegate::versionPanelPresented);
        app.delegate.handleUpdateResponse(answer(c.version));
        // Lets anything the answer queued run now, so that a panel presented late is counted in
        // its own round and not in the next.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(presented.count(), c.shown ? 1 : 0) << c.version.toStdString();
        EXPECT_EQ(app.panels().size(), c.shown ? 1 : 0) << c.version.toStdString();
    }

    // An answer without a result (a failed request) shows nothing.
    Preferences::shared().lastUpdateVersion.set(QStringLiteral("0"));
    // The single panel counted below is the one the "10" case left open. The stored "0" rules out
    // an earlier announcement as the reason that nothing is added.
    app.delegate.handleUpdateResponse(Response<UpdateInfo>{});
    QCoreApplication::processEvents();
    EXPECT_EQ(app.panels().size(), 1);
}

TEST(AppDelegateTest, WithUpdateChecksOffTheStartAsksNothing) {
    Launched app(QStringLiteral("121"));
    // Set before the launch, because that is when the start-up check would be sent. The service
    // offers "121", so a check that did go out would find something to announce.
    Preferences::shared().checkUpdate.set(false);
    QSignalSpy presented(&app.delegate, &AppDelegate::versionPanelPresented);
    app.delegate.applicationDidFinishLaunching();
    // A check asked for by hand still goes out; once its answer is back, a start-up request
    // made before it would have reached the service too.
    app.delegate.checkUpdate();
    // Runs the event loop until the panel is presented, for at most five seconds. Two requests on
    // the next line would mean that the start-up check was sent after all.
    ASSERT_TRUE(presented.wait(5000));
    EXPECT_EQ(app.service.requestsFor(FakeService::updatePath()).size(), 1);
}

TEST(AppDelegateTest, EitherButtonRecordsTheAnnouncedVersion) {
    Launched app(QStringLiteral("121"));
    QSignalSpy presented(&app.delegate, &AppDelegate::versionPanelPresented);
    app.delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(presented.wait(5000));
    ASSERT_EQ(app.panels().size(), 1);
    AppVersionViewController* panel = app.panels().first();
    EXPECT_EQ(panel->title(), QStringLiteral("有新版本 0.121 更新"));
    EXPECT_TRUE(panel->isVisible());
    // Dismissing takes the panel off the presenter's list at once but deletes it later, so the
    // list is checked directly after the click while the deletion is polled for through this
    // pointer.
    QPointer<AppVersionViewController> guard(panel);

    panel->cancelButton->click();
    // Read with no event loop in between: the version must be recorded by the time click()
    // returns.
    EXPECT_EQ(Preferences::shared().lastUpdateVersion.get(), QStringLiteral("121"));
    EXPECT_TRUE(app.panels().isEmpty());
    QTRY_VERIFY(guard.isNull());

    // Asked again with the same answer: nothing more is announced.
    const auto before = app.service.requestsFor(FakeService::updatePath()).size();
    // The count taken above makes the wait below end only on this new request, not on the one from
    // the start. The spy has been counting since before the launch, so its 1 is the first panel.
    app.delegate.checkUpdate();
    QTRY_VERIFY(app.service.requestsFor(FakeService::updatePath()).size() > before);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(presented.count(), 1);
}

TEST(AppDelegateTest, ClosingTheMainWindowQuits) {
    Launched app;
    app.delegate.applicationDidFinishLaunching();
    QPointer<QMainWindow> window = app.delegate.mainWindowController()->window();
    ASSERT_TRUE(window);
    bool quitting = false;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&quitting] { quitting = true; });
    // The zero timer fires once exec() is running. Closing the window earlier would be no use, as
    // a quit requested before the event loop starts has no effect.
    QTimer::singleShot(0, window, [window] { window->close(); });
    // Bounded: a quit that never comes fails the test instead of hanging it.
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(3); });
    // An ordinary quit returns 0, while the fallback timer ends the loop with 3, so a timeout
    // fails here.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(quitting);
}

// Six paths go in and five entries come out: two videos named directly and three found in the
// folder. The subtitles, the missing file and the name with a NUL add no entry.
TEST(AppDelegateTest, PathsOnTheCommandLineOpenLikeADrop) {
    const QString dir = TestProfile::makeDir(QStringLiteral("launch"));
    // Creates the subfolder the names below write into; QFile does not create missing folders.
    QDir().mkpath(dir + "/season");
    for (const QString& name :
         {QStringLiteral("season/10.mp4"), QStringLiteral("season/2.mp4"), QStringLiteral("season/notes.ass"),
          QStringLiteral("a.mkv"), QStringLiteral("b.srt")}) {
        QFile file(dir + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // Names that are not UTF-8 (made on another system): no QString names them, the bytes do.
    const QByteArray native = QFile::encodeName(dir);
    // Joined as bytes and created with the system call, because going through a QString would
    // replace \xff and \xe9 and create files with other names.
    for (const QByteArray& name : {QByteArray("/bad\xff.mkv"), QByteArray("/season/3\xe9.mp4")}) {
        const int fd = ::open((native + name).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "x", 1), 1);
        ::close(fd);
    }
    Launched app;
    // Has to come before the launch, which opens these paths. The last entry states its length, 6
    // + 1 + 4 = 11 bytes, because a QByteArray built from a bare C string would end at the NUL.
    app.delegate.setLaunchPaths(
        {QUrl::fromLocalFile(dir + "/a.mkv"), QUrl::fromLocalFile(dir + "/b.srt"),
         LocalPath::toUrl(native + "/bad\xff.mkv"), QUrl::fromLocalFile(dir + "/season"),
         QUrl::fromLocalFile(dir + "/missing.mkv"),
         // A NUL would cut the name short at the system call: it names no file at all.
         LocalPath::toUrl(native + QByteArray("/a.mkv\0.srt", 11))});
    app.delegate.applicationDidFinishLaunching();
    PlayerViewController* player = app.delegate.playerViewController();
    ASSERT_NE(player, nullptr);
    // The folder is listed on a worker.
    QTRY_COMPARE(player->player()->playList().size(), std::size_t(5));
    QList<QByteArray> paths;
    for (const FileRef& file : player->player()->playList()) {
        paths.append(LocalPath::toNative(file->url()));
        // Each as big as the file it names: the bytes reached the system.
        EXPECT_EQ(file->fileSize(), 1) << paths.back().toStdString();
    }
    // The entries follow the order given, with the folder's videos standing where the folder was
    // named. Inside the folder "10" comes before "2": names are ordered as text, not by number.
    EXPECT_EQ(paths, (QList<QByteArray>{native + "/a.mkv", native + "/bad\xff.mkv", native + "/season/10.mp4",
                                        native + "/season/2.mp4", native + "/season/3\xe9.mp4"}));
}

TEST(AppDelegateMenuTest, EveryPreferencesClickOpensAFreshPanel) {
    Launched app;
    app.delegate.applicationDidFinishLaunching();
    QAction* preferences = nullptr;
    for (QAction* item : app.delegate.mainMenu()->actions().first()->menu()->actions()) {
        // Compares only the label in front of the tab, so a change of shortcut does not hide the
        // item from this search.
        if (item->text().section(QLatin1Char('\t'), 0, 0) == QStringLiteral("偏好设置")) {
            preferences = item;
        }
    }
    ASSERT_NE(preferences, nullptr);
    // Triggered twice with the first panel still open. Calling trigger() bypasses the mouse, so
    // the modal panel does not block the second call.
    preferences->trigger();
    preferences->trigger();
    QList<GlobalSettingViewController*> panels;
    for (ViewController* presented : app.content()->presentedViewControllers()) {
        if (auto* panel = qobject_cast<GlobalSettingViewController*>(presented)) {
            panels.append(panel);
        }
    }
    ASSERT_EQ(panels.size(), 2);
    EXPECT_NE(panels[0], panels[1]);
    EXPECT_TRUE(panels[0]->isVisible());
    EXPECT_EQ(panels[0]->windowModality(), Qt::WindowModal);
}

TEST(AppDelegateMenuTest, ThePlayerAskingForTheServiceAddressOpensThePreferencesAtItsRow) {
    Launched app;
    app.delegate.applicationDidFinishLaunching();
    PlayerViewController* player = app.delegate.playerViewController();
    ASSERT_NE(player, nullptr);
    // Emitted from here in place of the player. The panel is looked for straight away, so the
    // delegate has to present it before the emit returns.
    emit player->serviceSettingRequested();
    QList<GlobalSettingViewController*> panels;
    for (ViewController* presented : app.content()->presentedViewControllers()) {
        if (auto* panel = qobject_cast<GlobalSettingViewController*>(presented)) {
            panels.append(panel);
        }
    }
    ASSERT_EQ(panels.size(), 1);
    EXPECT_TRUE(panels[0]->isVisible());
    const auto& rows = panels[0]->dataSource();
    const int selected = panels[0]->tableView()->selectedRow();
    // Checked before the cast below, which would turn a negative row into a huge index. The row is
    // then identified by its cell type, so the order of the rows may change.
    ASSERT_GE(selected, 0);
    EXPECT_EQ(rows.at(static_cast<std::size_t>(selected)), GlobalSettingViewController::CellType::host);
}

TEST(AppDelegateTest, HandedOverPathsJoinThePlayListOfTheRunningPlayer) {
    const QString dir = TestProfile::makeDir(QStringLiteral("handed"));
    for (const QString& name : {QStringLiteral("a.mkv"), QStringLiteral("b.mp4"), QStringLiteral("c.mkv")}) {
        QFile file(dir + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    Launched app;
    // Handed over while the player is still starting: opened once the window is up.
    app.delegate.setLaunchPaths({QUrl::fromLocalFile(dir + "/a.mkv")});
    // Handed over before the launch, so this path has to be kept and then opened after the launch
    // paths: b.mp4 follows a.mkv in the list.
    app.delegate.openPaths({QUrl::fromLocalFile(dir + "/b.mp4")});
    app.delegate.applicationDidFinishLaunching();
    QMainWindow* window = app.delegate.mainWindowController()->window();
    // Minimised so that the last check can show that a hand-over brings the window back.
    window->showMinimized();
    app.delegate.openPaths({QUrl::fromLocalFile(dir + "/c.mkv"), QUrl::fromLocalFile(dir + "/missing.mkv")});

    QTRY_COMPARE(playListNames(app.delegate.playerViewController()),
                 (QStringList{"a.mkv", "b.mp4", "c.mkv"}));
    EXPECT_FALSE(window->isMinimized());
}

TEST(AppDelegateTest, AHandOverTakesAtMostTenThousandPathsAndSaysSo) {
    const QString dir = TestProfile::makeDir(QStringLiteral("many"));
    for (const QString& name :
         {QStringLiteral("a.mkv"), QStringLiteral("b.mkv"), QStringLiteral("late.mkv")}) {
        QFile file(dir + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // A message that names the same few files over and over, and one more past the bound.
    QList<QUrl> paths;
    // Even positions name a.mkv and odd ones b.mkv, which fills the bound exactly; late.mkv is
    // then one path too many.
    for (qsizetype i = 0; i < AppDelegate::kMaxOpenedPaths; ++i) {
        paths.append(QUrl::fromLocalFile(dir + (i % 2 == 0 ? "/a.mkv" : "/b.mkv")));
    }
    paths.append(QUrl::fromLocalFile(dir + "/late.mkv"));
    Launched app;
    app.delegate.applicationDidFinishLaunching();
    PlayerViewController* player = app.delegate.playerViewController();
    // Every message shown, also one a later message replaced before the check.
    QStringList errors;
    OmkLogHelper::setObserver([&errors](const OmkLogLine& line) {
        if (line.module == QStringLiteral("HUD")) {
            errors.append(line.message);
        }
    });
    app.delegate.openPaths(paths);
    // Repeated paths collapse into one entry each, and late.mkv stays out although it exists,
    // because it lies past the bound.
    QTRY_COMPARE(playListNames(player), (QStringList{"a.mkv", "b.mkv"}));
    // The observer writes into errors by reference, so it must be removed before that list goes
    // out of scope.
    OmkLogHelper::setObserver({});
    EXPECT_TRUE(errors.contains(QStringLiteral("一次最多打开 10000 个路径，其余 1 个未打开")))
        << errors.join(" | ").toStdString();
}

TEST(AppDelegateTest, FullScreenLaunchShowsTheWindowInFullScreen) {
    // The windowed round shows that full screen comes from the launch option and is not simply how
    // the window starts. Each round gets its own delegate and service.
    for (const bool fullScreen : {false, true}) {
        Launched app;
        app.delegate.setLaunchFullScreen(fullScreen);
        app.delegate.applicationDidFinishLaunching();
        QMainWindow* window = app.delegate.mainWindowController()->window();
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->isFullScreen(), fullScreen);
    }
}
