/*
 * Checks the media settings panel in both directions: rows are built from the shared preferences
 * and the player, and what the user does in a row is written back to one of them or handed to the
 * delegate. Each test makes its own player and a Panel around it, and addresses rows by casting
 * CellType to the row number. Rows show what was read when they were last built, so the tests call
 * reloadData after the player has changed on its own. The last test plays a real clip and follows
 * audio, embedded and external subtitle choices through it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QUrl>
#include <memory>

#include "files/LocalFile.h"
#include "media/ExternalSubtitle.h"
#include "media/MediaPlayer.h"
#include "media/Subtitle.h"
#include "player/settings/MediaSettingViewController.h"
#include "player/settings/PanelDelegates.h"
#include "storage/Preferences.h"
#include "ui/SheetTableViewCell.h"
#include "ui/SliderTableViewCell.h"
#include "ui/SwitchTableViewCell.h"
#include "ui/TableTestSupport.h"
#include "ui/TableView.h"
#include "ui/TitleTableViewCell.h"

using namespace panelstest;
using namespace tabletest;
using CellType = MediaSettingViewController::CellType;

namespace {

QString mediaPath(const QString& name) {
    return QDir(QStringLiteral(TOVALU_TEST_MEDIA_DIR)).filePath(name);
}

// The arguments are set before the player is constructed so that it can start with them. The dummy
// audio output lets tracks be played and switched on a machine without a sound device.
std::unique_ptr<MediaPlayer> makeEngine() {
    MediaPlayer::setInstanceArguments(
        {QStringLiteral("--aout=dummy"), QStringLiteral("--no-video-title-show")});
    return std::make_unique<MediaPlayer>();
}

// Bundles a shown panel with everything that listens to it. The player is only borrowed, so a test
// may destroy it while the panel is still up. Members are destroyed in reverse order: the panel
// goes first, while its delegate and the change recorder still exist.
struct Panel {
    explicit Panel(MediaPlayer* engine) {
        panel = std::make_unique<MediaSettingViewController>(Preferences::shared(), engine);
        panel->setDelegate(&delegate);
        panel->view();
        panel->show();
    }
    TableView* table() { return panel->tableView(); }
    // Looked up afresh at each use, since a pick or a reload can build the row again and leave an
    // older cell pointer behind.
    SheetTableViewCell* sheet(CellType type) { return table()->viewAtRow<SheetTableViewCell>(int(type)); }
    // Picks an item of a pop-up list as the user would.
    void pick(CellType type, int index) {
        QComboBox* list = sheet(type)->popUpButton();
        // setCurrentIndex alone does not emit activated, which QComboBox sends only for a user's
        // choice, so the signal is raised by hand.
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    QStringList items(CellType type) {
        QStringList titles;
        QComboBox* list = sheet(type)->popUpButton();
        for (int i = 0; i < list->count(); ++i) titles << list->itemText(i);
        return titles;
    }

    FakeMediaDelegate delegate;
    // Connected before the constructor body creates the panel, so keys announced while it opens
    // are recorded too.
    PreferenceChanges changes{Preferences::shared()};
    std::unique_ptr<MediaSettingViewController> panel;
};

}  // namespace

// The expected values hold only while the shared preferences carry their defaults: safe area on,
// speed 1.0, mode at index 0. The player has played nothing, so the audio list is quite empty,
// while the subtitle list still has its "无" entry.
TEST(MediaSettingPanel, RowsInOrderWithTheirHeightsFromFreshPreferences) {
    auto engine = makeEngine();
    Panel p(engine.get());
    EXPECT_EQ(p.panel->size(), QSize(400, 340));
    TableView* table = p.table();
    ASSERT_EQ(table->numberOfRows(), 6);
    const int heights[] = {40, 40, 40, 80, 40, 40};
    for (int row = 0; row < 6; ++row) EXPECT_EQ(table->rowHeight(row), heights[row]) << row;

    auto* safeArea = table->viewAtRow<SwitchTableViewCell>(int(CellType::subtitleSafeArea));
    ASSERT_NE(safeArea, nullptr);
    EXPECT_EQ(safeArea->aSwitch()->text(), "防挡字幕");
    EXPECT_TRUE(safeArea->aSwitch()->isChecked());

    EXPECT_EQ(p.sheet(CellType::subtitleTrack)->titleLabel()->text(), "字幕轨道");
    EXPECT_EQ(p.sheet(CellType::audioTrack)->titleLabel()->text(), "音频轨道");
    // Nothing is loaded: no tracks, and the subtitles are off.
    EXPECT_EQ(p.items(CellType::subtitleTrack), QStringList{"无"});
    EXPECT_EQ(p.sheet(CellType::subtitleTrack)->popUpButton()->currentText(), "无");
    EXPECT_TRUE(p.items(CellType::audioTrack).isEmpty());

    auto* speed = table->viewAtRow<SliderTableViewCell>(int(CellType::playerSpeed));
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->titleLabel()->text(), "播放速度");
    EXPECT_EQ(speed->minValueLabel()->text(), "0.5");
    EXPECT_EQ(speed->maxValueLabel()->text(), "3.0");
    EXPECT_EQ(speed->currentValueLabel()->text(), "1.0");
    EXPECT_EQ(speed->step(), 0u);

    EXPECT_EQ(p.sheet(CellType::playerMode)->titleLabel()->text(), "播放模式");
    EXPECT_EQ(p.items(CellType::playerMode),
              (QStringList{"自动播放（不循环）", "视频洗脑循环", "重复整个列表"}));
    EXPECT_EQ(p.sheet(CellType::playerMode)->popUpButton()->currentIndex(), 0);

    auto* load = table->viewAtRow<TitleTableViewCell>(int(CellType::loadSubtitle));
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->label()->text(), "加载本地字幕...");
}

TEST(MediaSettingPanel, OpensWithTheStoredValues) {
    Preferences& prefs = Preferences::shared();
    // All three values differ from the defaults checked above, so a row that ignored its
    // preference would be noticed.
    prefs.subtitleSafeArea.set(false);
    prefs.playerSpeed.set(2.0);
    prefs.setPlayerMode(PlayerMode::repeatAllItem);
    auto engine = makeEngine();
    Panel p(engine.get());
    EXPECT_FALSE(
        p.table()->viewAtRow<SwitchTableViewCell>(int(CellType::subtitleSafeArea))->aSwitch()->isChecked());
    auto* speed = p.table()->viewAtRow<SliderTableViewCell>(int(CellType::playerSpeed));
    EXPECT_EQ(speed->currentValueLabel()->text(), "2.0");
    EXPECT_DOUBLE_EQ(speed->valueSlider()->doubleValue(), 2.0);
    EXPECT_EQ(p.sheet(CellType::playerMode)->popUpButton()->currentText(), "重复整个列表");
    // The stored speed is shown, not stored again: nothing hears of a change.
    EXPECT_TRUE(p.changes.keys.isEmpty());
}

TEST(MediaSettingPanel, ChangesAreStoredAndHandedOn) {
    auto engine = makeEngine();
    Panel p(engine.get());
    Preferences& prefs = Preferences::shared();

    p.table()->viewAtRow<SwitchTableViewCell>(int(CellType::subtitleSafeArea))->aSwitch()->click();
    EXPECT_FALSE(prefs.subtitleSafeArea.get());

    auto* speed = p.table()->viewAtRow<SliderTableViewCell>(int(CellType::playerSpeed));
    // The slider works in ticks, so 2.0 is first turned into one. The stored value comes back from
    // that tick and is compared with a tolerance of 0.001.
    speed->valueSlider()->setValue(speed->valueSlider()->tickForValue(2.0));
    EXPECT_NEAR(prefs.playerSpeed.get(), 2.0, 1e-3);
    EXPECT_EQ(speed->currentValueLabel()->text(), "2.0");

    p.pick(CellType::playerMode, 1);
    EXPECT_EQ(prefs.playerMode(), PlayerMode::repeatCurrentItem);
    // The row was built again from the preference.
    EXPECT_EQ(p.sheet(CellType::playerMode)->popUpButton()->currentText(), "视频洗脑循环");

    // One key per change, in the order made: the comparison would fail if the slider or the
    // rebuilt mode row announced its value a second time.
    EXPECT_EQ(p.changes.keys, (QStringList{"subtitleSafeArea", "playerSpeed", "playerMode"}));

    Panel again(engine.get());
    EXPECT_EQ(again.table()
                  ->viewAtRow<SliderTableViewCell>(int(CellType::playerSpeed))
                  ->currentValueLabel()
                  ->text(),
              "2.0");
    EXPECT_EQ(again.sheet(CellType::playerMode)->popUpButton()->currentText(), "视频洗脑循环");
}

TEST(MediaSettingPanel, AStoredModeOutsideTheKnownOnesShowsNotRepeat) {
    // Written through the raw store because setPlayerMode takes a PlayerMode. 7 matches no item,
    // and the list falls back to its first entry.
    Preferences::shared().store().setInt(7, QStringLiteral("playerMode"));
    auto engine = makeEngine();
    Panel p(engine.get());
    EXPECT_EQ(p.sheet(CellType::playerMode)->popUpButton()->currentText(), "自动播放（不循环）");
}

TEST(MediaSettingPanel, AClickOnlyActsOnTheLoadRow) {
    auto engine = makeEngine();
    Panel p(engine.get());
    // These rows are worked through their own controls, so a click on the row itself must not
    // reach the delegate.
    clickRow(p.table(), int(CellType::subtitleTrack));
    clickRow(p.table(), int(CellType::playerSpeed));
    EXPECT_TRUE(p.delegate.calls.isEmpty());
    clickRow(p.table(), int(CellType::loadSubtitle));
    EXPECT_EQ(p.delegate.calls, QStringList{"loadSubtitle"});
}

TEST(MediaSettingPanel, WithoutTheEngineTheTrackListsAreEmptyAndTheRestIsStored) {
    auto engine = makeEngine();
    Panel p(engine.get());
    // Destroys the player under the live panel. player() must then return null instead of the old
    // address, and reloading has to build both track lists without it.
    engine.reset();
    p.panel->tableView()->reloadData();
    EXPECT_EQ(p.panel->player(), nullptr);
    EXPECT_EQ(p.items(CellType::subtitleTrack), QStringList{"无"});
    p.pick(CellType::subtitleTrack, 0);  // nothing to switch off
    EXPECT_TRUE(p.items(CellType::audioTrack).isEmpty());
    p.pick(CellType::playerMode, 2);
    EXPECT_EQ(Preferences::shared().playerMode(), PlayerMode::repeatAllItem);
}

TEST(MediaSettingPanel, ListsAndPicksTheTracksOfTheTwoTrackClip) {
    auto engine = makeEngine();
    engine->play(LocalFile::make(QUrl::fromLocalFile(mediaPath(QStringLiteral("two-tracks.mkv")))));
    // libVLC lists "disable" first, then the clip's two audio tracks and its subtitle track; the
    // subtitle list shows "无" in place of libVLC's own entry.
    ASSERT_TRUE(
        waitUntil([&] { return engine->audioTrackCount() >= 3 && engine->subtitleTrackCount() >= 2; }));
    // Keeps the clip from running to its end while the panel is examined.
    engine->pause();

    Panel p(engine.get());
    const QStringList audio = p.items(CellType::audioTrack);
    ASSERT_EQ(audio.size(), 3) << audio.join('|').toStdString();
    EXPECT_EQ(audio[0], "无");  // libVLC's "off" entry, in the user's language
    EXPECT_TRUE(audio[1].contains("日本語")) << audio[1].toStdString();
    const QStringList subtitles = p.items(CellType::subtitleTrack);
    ASSERT_EQ(subtitles.size(), 2) << subtitles.join('|').toStdString();
    EXPECT_EQ(subtitles[0], "无");
    EXPECT_TRUE(subtitles[1].contains("内嵌字幕")) << subtitles[1].toStdString();

    p.pick(CellType::audioTrack, 2);
    ASSERT_TRUE(waitUntil(
        [&] { return engine->currentAudioChannel() && engine->currentAudioChannel()->name == audio[2]; }));
    // The engine may report the new channel some time after the pick, so the row is rebuilt only
    // once the wait has seen it.
    p.panel->tableView()->reloadData();
    EXPECT_EQ(p.sheet(CellType::audioTrack)->popUpButton()->currentText(), audio[2]);

    p.pick(CellType::subtitleTrack, 1);
    ASSERT_NE(engine->currentSubtitle(), nullptr);
    EXPECT_EQ(engine->currentSubtitle()->name(), subtitles[1]);
    EXPECT_EQ(p.sheet(CellType::subtitleTrack)->popUpButton()->currentText(), subtitles[1]);

    // An external subtitle file counts as the current one.
    const QUrl external = QUrl::fromLocalFile(mediaPath(QStringLiteral("external.srt")));
    engine->setCurrentSubTitleFile(
        std::make_shared<ExternalSubtitle>(QStringLiteral("external.srt"), external));
    // The file counts as one more track: the 2 entries become 3 once libVLC has added it, which
    // can be after the call above returns.
    ASSERT_TRUE(waitUntil([&] { return engine->subtitleTrackCount() >= 3; }));
    p.panel->tableView()->reloadData();
    const QStringList withExternal = p.items(CellType::subtitleTrack);
    EXPECT_EQ(withExternal.last(), "external.srt") << withExternal.join('|').toStdString();
    EXPECT_EQ(p.sheet(CellType::subtitleTrack)->popUpButton()->currentText(), "external.srt");

    // Picking the file shown now keeps it, without adding it to playback again.
    const int tracks = engine->subtitleTrackCount();
    p.pick(CellType::subtitleTrack, int(withExternal.size()) - 1);
    EXPECT_EQ(p.sheet(CellType::subtitleTrack)->popUpButton()->currentText(), "external.srt");
    // Lets queued events run first, so that a track added late would show in the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(engine->subtitleTrackCount(), tracks);

    // Back to the embedded track: the file's own entry goes.
    p.pick(CellType::subtitleTrack, 1);
    EXPECT_EQ(engine->currentSubtitle()->name(), subtitles[1]);
    EXPECT_EQ(p.sheet(CellType::subtitleTrack)->popUpButton()->currentText(), subtitles[1]);
    EXPECT_FALSE(p.items(CellType::subtitleTrack).contains("external.srt"));

    // "无" switches the subtitles off, an explicitly chosen file as well as a track.
    const auto subtitlesOff = [&] {
        // Held while it is looked at: the engine hands out a new object at every call.
        const auto current = engine->currentSubtitle();
        // The cast gives null when there is no current subtitle or it is not a Subtitle; either
        // way the answer is "not off yet" and the wait goes on.
        const auto* track = dynamic_cast<const Subtitle*>(current.get());
        return track && track->index() == MediaSettingViewController::kTrackOff;
    };
    // The two rounds start from different states: first the embedded track is current, then the
    // external file, and picking index 0 has to clear either one.
    for (const bool fromFile : {false, true}) {
        if (fromFile) {
            engine->setCurrentSubTitleFile(
                std::make_shared<ExternalSubtitle>(QStringLiteral("external.srt"), external));
        } else {
            p.pick(CellType::subtitleTrack, 1);
        }
        p.pick(CellType::subtitleTrack, 0);
        EXPECT_EQ(engine->currentSubTitleFile(), nullptr) << fromFile;
        EXPECT_TRUE(waitUntil(subtitlesOff)) << fromFile;
        EXPECT_EQ(p.panel->currentSubtitleName(), std::nullopt) << fromFile;
        EXPECT_EQ(p.sheet(CellType::subtitleTrack)->popUpButton()->currentText(), "无") << fromFile;
        // Counts the titles to make sure libVLC's own "off" entry is not listed beside the
        // panel's.
        EXPECT_EQ(p.items(CellType::subtitleTrack).count("无"), 1) << fromFile;
    }
    engine->stop();
}
