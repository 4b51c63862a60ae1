/*
 * Runs the play list panel against a real engine and a delegate that only logs, and checks its
 * rows, its context menu and its behaviour as a popover. A test fills the engine, opens the panel
 * and acts on it through the table, then reads the outcome from the engine's list, the cells or
 * the delegate's log. The panel reaches the engine solely through the delegate, so a missing
 * delegate means an empty table even while the engine holds files. The panel, the delegate and the
 * engine depend on one another in that order and are torn down in it.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

#include "files/LocalFile.h"
#include "media/MediaPlayer.h"
#include "player/playlist/PlayerListTableViewCell.h"
#include "player/playlist/PlayerListViewController.h"
#include "player/playlist/PlayerListViewControllerDelegate.h"
#include "support/TestProfile.h"
#include "ui/Appearance.h"
#include "ui/BaseView.h"
#include "ui/Hud.h"
#include "ui/TableTestSupport.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"

using namespace tabletest;
using tovalu::test::TestProfile;

namespace {

// Stands in for the player screen: the real engine, a record of the rest.
class FakePlayerListDelegate : public QObject, public PlayerListViewControllerDelegate {
public:
    // The engine is borrowed; it has to outlive this object.
    explicit FakePlayerListDelegate(MediaPlayer* engine) : engine(engine) {}
    MediaPlayer* player() override { return engine; }
    void dismissPresentedPanels() override {
        calls << QStringLiteral("dismiss");
        // Runs after the call is logged, so a test can really close the popover at the moment the
        // panel asks for it.
        if (onDismiss) onDismiss();
    }
    void playFile(const FileRef& file) override {
        // A null file is logged as "play " with nothing after it instead of being dereferenced.
        calls << QStringLiteral("play ") + (file ? file->url().fileName() : QString());
    }
    void searchDanmakuForCurrentFile() override { calls << QStringLiteral("rematch"); }

    MediaPlayer* engine;
    // Kept in call order and compared as a whole list, so a swapped or extra call fails a test
    // too.
    QStringList calls;
    std::function<void()> onDismiss;
};

const QString kLongName = QStringLiteral(
    "[Group] A very long episode title that surely needs more than one line in the play list 第01话 "
    "(1920x1080 HEVC 10bit FLAC).mp4");

// Three playable files with their own names, copies of a generated clip.
class PlayerListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the engine is constructed below. The dummy audio output lets playback run on
        // a machine without a sound device.
        MediaPlayer::setInstanceArguments(
            {QStringLiteral("--aout=dummy"), QStringLiteral("--no-video-title-show")});
        const QDir dir(TestProfile::makeDir(QStringLiteral("videos")));
        const QString clip =
            QDir(QStringLiteral(TOVALU_TEST_MEDIA_DIR)).filePath(QStringLiteral("ten-seconds.mp4"));
        for (const QString& name : {QStringLiteral("one.mp4"), QStringLiteral("two.mp4"), kLongName}) {
            // QFile::copy refuses to overwrite, so the directory must not already hold these
            // names. A failure here leaves SetUp early, with the engine still null.
            ASSERT_TRUE(QFile::copy(clip, dir.filePath(name)));
            files.push_back(LocalFile::make(QUrl::fromLocalFile(dir.filePath(name))));
        }
        engine = std::make_unique<MediaPlayer>();
        delegate = std::make_unique<FakePlayerListDelegate>(engine.get());
    }
    // The panel goes before the delegate it calls, and the delegate before the engine it points
    // to. The null check covers a SetUp that stopped before creating the engine.
    void TearDown() override {
        panel.reset();
        delegate.reset();
        if (engine) engine->stop();
        engine.reset();
    }

    // The delegate is set before view() so that the first load of the table already has an engine
    // to read.
    PlayerListViewController* openPanel() {
        panel = std::make_unique<PlayerListViewController>();
        panel->setDelegate(delegate.get());
        panel->view();
        panel->show();
        return panel.get();
    }
    // Reads the fixture's panel, so openPanel() must have run first.
    PlayerListTableViewCell* cell(int row) {
        return panel->tableView()->viewAtRow<PlayerListTableViewCell>(row);
    }

    FileList files;
    std::unique_ptr<MediaPlayer> engine;
    std::unique_ptr<FakePlayerListDelegate> delegate;
    std::unique_ptr<PlayerListViewController> panel;
};

}  // namespace

TEST_F(PlayerListTest, MarksThePlayingFileAndIndentsItsName) {
    for (const FileRef& file : files) engine->add(file);
    // There is no wait for playback here: the mark follows the current item, not the playing
    // state.
    engine->play(files[1]);
    openPanel();
    EXPECT_EQ(panel->size(), QSize(400, 500));
    TableView* table = panel->tableView();
    ASSERT_EQ(table->numberOfRows(), 3);
    EXPECT_EQ(cell(0)->label()->text(), "one.mp4");
    EXPECT_EQ(cell(1)->label()->text(), "two.mp4");
    EXPECT_EQ(cell(2)->label()->text(), kLongName);

    EXPECT_TRUE(cell(1)->showPoint());
    EXPECT_FALSE(cell(1)->pointView()->isHidden());
    // The marked row starts its label at 21 instead of 7, which leaves 14 pixels for the point.
    EXPECT_EQ(cell(1)->labelLeadingConstraint(), 21);
    EXPECT_EQ(cell(1)->label()->x(), 21);
    EXPECT_EQ(cell(1)->pointView()->cornerRadius(), 3.5);
    for (int row : {0, 2}) {
        EXPECT_FALSE(cell(row)->showPoint()) << row;
        EXPECT_TRUE(cell(row)->pointView()->isHidden()) << row;
        EXPECT_EQ(cell(row)->labelLeadingConstraint(), 7) << row;
    }
}

TEST_F(PlayerListTest, ALongNameWrapsAndItsRowGrows) {
    for (const FileRef& file : files) engine->add(file);
    openPanel();
    const QFont font = Appearance::systemFont(14);
    // The text gets the panel's width of 400 less 14, so 386 pixels, and the row adds 10 to the
    // height of the text.
    const double oneLine = heightForFont(QStringLiteral("one.mp4"), font, 400 - 14) + 10;
    const double wrapped = heightForFont(kLongName, font, 400 - 14) + 10;
    // Makes sure the name really wraps. The factor is below 2 because the 10 is added only once:
    // with 17 pixel lines, one line gives 27 and two give 44, about 1.6 times as much.
    EXPECT_GT(wrapped, oneLine * 1.5);
    EXPECT_EQ(panel->tableView()->rowHeight(0), qRound(oneLine));
    EXPECT_EQ(panel->tableView()->rowHeight(2), qRound(wrapped));
    // The cache keeps the unrounded height; only the table's row height is rounded to whole
    // pixels.
    EXPECT_EQ(panel->cellHeightDic().value(2), wrapped);
    EXPECT_EQ(cell(2)->label()->lineBreakMode(), TextField::LineBreakMode::wordWrap);
}

TEST_F(PlayerListTest, DeletingThePlayingFileKeepsPlaybackGoing) {
    engine->add(files[0]);
    engine->add(files[1]);
    engine->add(files[2]);
    engine->play(files[1]);
    // Playback has to be under way before the deletion, or the later isPlaying() check would prove
    // nothing about surviving it.
    ASSERT_TRUE(waitUntil([&] { return engine->isPlaying(); }));
    openPanel();
    const QHash<int, double> heights = panel->cellHeightDic();
    // Attached after the files were added, so it counts only what the deletion emits.
    QSignalSpy changed(engine.get(), &MediaPlayer::playListChanged);

    // The delete action works on the clicked row, which opening the context menu sets.
    openContextMenuAt(panel->tableView(), 1);
    ASSERT_EQ(panel->tableView()->clickedRow(), 1);
    panel->deleteAction()->trigger();

    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(engine->playList().size(), 2u);
    EXPECT_EQ(engine->playList()[0]->url(), files[0]->url());
    EXPECT_EQ(engine->playList()[1]->url(), files[2]->url());
    ASSERT_NE(engine->currentPlayItem(), nullptr);
    EXPECT_EQ(engine->currentPlayItem()->url(), files[1]->url());
    EXPECT_TRUE(engine->isPlaying());
    EXPECT_TRUE(delegate->calls.isEmpty());

    ASSERT_EQ(panel->tableView()->numberOfRows(), 2);
    // No row is marked now, because the current item is no longer in the list.
    EXPECT_FALSE(cell(0)->showPoint());
    EXPECT_FALSE(cell(1)->showPoint());
    EXPECT_EQ(cell(1)->label()->text(), kLongName);
    // Heights stay with their row index for the life of the panel.
    EXPECT_EQ(panel->cellHeightDic(), heights);
    // Row 1 now shows the long name but keeps the height measured for "two.mp4".
    EXPECT_EQ(panel->tableView()->rowHeight(1), qRound(heights.value(1)));
}

TEST_F(PlayerListTest, OnlyThePlayingRowOffersReMatching) {
    engine->add(files[0]);
    engine->add(files[1]);
    engine->play(files[1]);
    ASSERT_TRUE(waitUntil([&] { return engine->isPlaying(); }));
    openPanel();
    openContextMenuAt(panel->tableView(), 0);
    // Emitted by hand so that the enabled state is worked out again for the row just clicked.
    emit panel->menu()->aboutToShow();
    EXPECT_FALSE(panel->rematchAction()->isEnabled());
    panel->rematchAction()->trigger();
    EXPECT_TRUE(delegate->calls.isEmpty());

    openContextMenuAt(panel->tableView(), 1);
    emit panel->menu()->aboutToShow();
    EXPECT_TRUE(panel->rematchAction()->isEnabled());
    panel->rematchAction()->trigger();
    EXPECT_EQ(delegate->calls, QStringList{QStringLiteral("rematch")});
}

TEST_F(PlayerListTest, DeletingTheOnlyEntryEmptiesTheList) {
    // Playing a file on an empty list also adds it, which gives row 0 to delete.
    engine->play(files[0]);
    openPanel();
    QSignalSpy changed(engine.get(), &MediaPlayer::playListChanged);
    openContextMenuAt(panel->tableView(), 0);
    panel->deleteAction()->trigger();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(engine->playList().empty());
    EXPECT_EQ(panel->tableView()->numberOfRows(), 0);
    ASSERT_NE(engine->currentPlayItem(), nullptr);  // it plays on
}

TEST_F(PlayerListTest, DeleteOutsideAnyRowOrWithoutTheDelegateDoesNothing) {
    engine->add(files[0]);
    engine->add(files[1]);
    openPanel();
    openContextMenuAt(panel->tableView(), -1);
    EXPECT_EQ(panel->tableView()->clickedRow(), -1);
    panel->deleteAction()->trigger();
    EXPECT_EQ(engine->playList().size(), 2u);

    openContextMenuAt(panel->tableView(), 0);
    // Row 0 is still the clicked row, so the lost delegate alone is what stops the deletion.
    delegate.reset();
    panel->deleteAction()->trigger();
    EXPECT_EQ(engine->playList().size(), 2u);
    panel->tableView()->reloadData();
    EXPECT_EQ(panel->tableView()->numberOfRows(), 0);
}

TEST_F(PlayerListTest, WithoutTheDelegateThereAreNoRows) {
    engine->add(files[0]);
    panel = std::make_unique<PlayerListViewController>();
    panel->view();
    EXPECT_EQ(panel->tableView()->numberOfRows(), 0);
    // 16 is the fallback height without a delegate, and it is not put in the cache.
    EXPECT_EQ(panel->tableViewHeightOfRow(panel->tableView(), 0), 16);
    EXPECT_TRUE(panel->cellHeightDic().isEmpty());
    // Passes by returning without a crash; there is nothing to compare.
    panel->onDoubleClickTableRow();
}

TEST_F(PlayerListTest, DoubleClickClosesThePopoverAndPlaysTheRow) {
    for (const FileRef& file : files) engine->add(file);
    ViewController host;
    host.resize(800, 600);
    auto* button = new QPushButton(QStringLiteral("选集"), &host);
    button->setGeometry(700, 560, 60, 30);
    host.show();

    // Not held by a smart pointer, because dismissing the popover leads to its deletion; the guard
    // turns null when that happens.
    auto* popover = new PlayerListViewController;
    QPointer<PlayerListViewController> guard(popover);
    popover->setDelegate(delegate.get());
    delegate->onDismiss = [&host] {
        for (ViewController* presented : host.presentedViewControllers())
            host.dismissViewController(presented);
    };
    host.presentAsPopover(popover, button);
    ASSERT_TRUE(popover->isVisible());
    EXPECT_FALSE(popover->isWindow());

    doubleClickRow(popover->tableView(), 2);
    // The popover is asked to close before the file is played, and the row's file must survive
    // that.
    EXPECT_EQ(delegate->calls, (QStringList{"dismiss", "play " + kLongName}));
    EXPECT_TRUE(host.presentedViewControllers().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
}

TEST_F(PlayerListTest, PopoverIsAnchoredAtItsButtonAndAClickOutsideClosesIt) {
    engine->add(files[0]);
    ViewController host;
    host.view();
    host.resize(800, 600);
    host.move(100, 100);
    auto* button = new QPushButton(QStringLiteral("选集"), &host);
    button->setGeometry(600, 500, 60, 30);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    auto* popover = new PlayerListViewController;
    QPointer<PlayerListViewController> guard(popover);
    popover->setDelegate(delegate.get());
    host.presentAsPopover(popover, button);
    ASSERT_TRUE(popover->isVisible());
    // Above the button, across its middle, inside the host.
    const QRect anchor = button->geometry();
    const QRect frame = popover->geometry();
    EXPECT_TRUE(host.rect().contains(frame));
    EXPECT_LT(frame.bottom(), anchor.top());
    EXPECT_LE(frame.left(), anchor.center().x());
    EXPECT_GE(frame.right(), anchor.center().x());

    // Sent to the native window so that it passes through Qt's normal event delivery. The popover
    // ends above the button's top at 500, so a click at height 580 is outside it.
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, QPoint(20, 580));
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    EXPECT_TRUE(host.presentedViewControllers().isEmpty());
}
