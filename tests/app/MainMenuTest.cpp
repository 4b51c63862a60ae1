#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTableWidget>

#include "app/AppDelegate.h"
#include "app/MainMenu.h"
#include "files/LocalFile.h"
#include "media/MediaPlayer.h"
#include "player/PlayerViewController.h"
#include "player/ui/PlayerSlider.h"
#include "player/ui/PlayerUIBottomView.h"
#include "player/ui/PlayerUIView.h"
#include "session/PlaybackSession.h"
#include "storage/Preferences.h"
#include "storage/RecentFiles.h"
#include "support/AppIdentity.h"
#include "support/MediaFixtures.h"
#include "support/TestProfile.h"
#include "ui/BaseView.h"
#include "ui/Button.h"
#include "ui/HudView.h"

using namespace tovalu::test;
using Item = MainMenu::Item;

namespace {

// A launched player whose service refuses every request: what is opened plays without danmaku.
struct Launched {
    // The delegate member is already constructed when this body runs, but not yet launched; both
    // settings are in place before the launch call.
    Launched() {
        MediaPlayer::setInstanceArguments({QStringLiteral("--aout=dummy")});
        Preferences::shared().host.set(QStringLiteral("http://127.0.0.1:9"));
        delegate.applicationDidFinishLaunching();
    }

    MainMenu* menu() { return delegate.menu(); }
    PlayerViewController* player() { return delegate.playerViewController(); }
    PlaybackSession* session() { return delegate.session(); }
    QAction* item(Item tag) { return menu()->item(tag); }

    // Opens a copy of the ten-second clip and waits until it plays.
    FileRef play(const QString& name) {
        const FileRef file = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, name);
        // The spy exists before the files are opened, so a signal sent during that call is counted
        // too.
        QSignalSpy began(session(), &PlaybackSession::playbackBegan);
        session()->openFiles({file});
        // Waits for both the signal and the actual playing state, so callers can check the result
        // at once. A timeout is recorded as a failure, but the file is still returned and the test
        // goes on.
        EXPECT_TRUE(waitUntil([&] { return !began.isEmpty() && player()->player()->isPlaying(); }));
        return file;
    }

    const QString folder = TestProfile::makeDir(QStringLiteral("videos"));
    AppDelegate delegate;
};

// A menu's items as "text|keys shown|enabled", a submenu as "text>", a separator as "-".
QStringList describe(const QMenu* menu) {
    QStringList items;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            items << QStringLiteral("-");
        } else if (action->menu()) {
            items << action->text() + QLatin1Char('>');
        } else {
            const QStringList parts = action->text().split(QLatin1Char('\t'));
            items << parts.value(0) + QLatin1Char('|') + parts.value(1) + QLatin1Char('|') +
                         (action->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"));
        }
    }
    return items;
}

QStringList recentTexts(MainMenu* menu) {
    // The menu is brought up to date first, as nothing opens it on screen here.
    menu->updateRecentMenu();
    QStringList texts;
    for (const QAction* action : menu->recentMenu()->actions()) {
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return texts;
}

// The entry of 最近打开 with the text, as the menu shows it when opened now.
QAction* recentEntry(MainMenu* menu, const QString& text) {
    // Updating comes before the search, so look an entry up again after playing or clearing rather
    // than keeping an earlier pointer. The text must match exactly, with a doubled ampersand. Null
    // means no entry matched.
    menu->updateRecentMenu();
    for (QAction* action : menu->recentMenu()->actions()) {
        if (action->text() == text) return action;
    }
    return nullptr;
}

}  // namespace

TEST(MainMenu, EveryMenuHoldsItsItemsWithTheirKeys) {
    Launched app;
    struct Menu {
        QString title;
        QStringList items;  // with nothing loaded
    };
    const Menu menus[] = {
        // Ctrl+N opens as it always did, beside the usual Ctrl+O.
        {"文件",
         {"打开…|Ctrl+O, Ctrl+N|on", "打开网络位置…|Ctrl+L|on", "最近打开>", "-", "偏好设置|Ctrl+,|on", "-",
          "退出|Ctrl+Q|on"}},
        // What needs something to play waits for it; the volume is kept for the next item.
        {"播放",
         {"播放/暂停|Space|off", "下一个|N|off", "-", "快进 5 秒|Right|off", "快退 5 秒|Left|off",
          "快进 1 秒|Shift+Right|off", "快退 1 秒|Shift+Left|off", "-", "增大音量|Up, 滚轮向上|on",
          "减小音量|Down, 滚轮向下|on", "静音|M|on", "-", "加快播放速度|Ctrl+Up|on",
          "减慢播放速度|Ctrl+Down|on", "恢复正常速度|Ctrl+0|on", "-", "选集…||off", "视频设置…||on", "-",
          "截图|S|off", "截图（含弹幕）|Shift+S|off"}},
        {"弹幕",
         {"显示弹幕|D|on", "弹幕设置…||on", "屏蔽设置…||on", "-", "弹幕偏移 -1 秒|Z|on",
          "弹幕偏移 +1 秒|X|on", "-", "重新匹配弹幕|Ctrl+M|off", "加载本地弹幕…||off",
          "弹幕来源…|Ctrl+Shift+D|off"}},
        // Return as the screen always had it, F as Linux players have it, and the desktop's F11.
        {"视图", {"全屏|F, F11, Return|on", "媒体库|Ctrl+Shift+L|on"}},
        {"帮助", {"按键列表|?, F1|on", "快捷键…|Ctrl+Shift+K|on", "关于 Tovalu||on"}},
    };
    const QList<QAction*> bar = app.delegate.mainMenu()->actions();
    ASSERT_EQ(bar.size(), int(std::size(menus)));
    for (int i = 0; i < bar.size(); ++i) {
        EXPECT_EQ(bar[i]->text(), menus[i].title);
        EXPECT_EQ(describe(bar[i]->menu()), menus[i].items) << menus[i].title.toStdString();
    }
    // The items own the keys no typing makes; the plain ones are the player screen's.
    EXPECT_EQ(app.item(Item::open)->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_O), QKeySequence(Qt::CTRL | Qt::Key_N)}));
    EXPECT_EQ(app.item(Item::fullScreen)->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::Key_F11)});
    EXPECT_TRUE(app.item(Item::playPause)->shortcuts().isEmpty());
    // The open item is the player's now; the bar is the window's.
    EXPECT_EQ(app.item(Item::open)->data().toInt(), AppDelegate::kOpenItemTag);
    EXPECT_EQ(app.delegate.mainWindowController()->window()->menuBar(), app.delegate.mainMenu());

    // One item in the play list is enough for every item that needs one.
    app.play(QStringLiteral("a.mp4"));
    for (const Item tag : {Item::playPause, Item::next, Item::forward, Item::backward, Item::playList,
                           Item::rematch, Item::loadDanmaku}) {
        EXPECT_TRUE(app.item(tag)->isEnabled()) << app.item(tag)->text().toStdString();
    }
}

TEST(MainMenu, TheItemsCarryOutThePlayersCommands) {
    Launched app;
    app.play(QStringLiteral("a.mp4"));
    PlayerViewController* player = app.player();
    PlaybackSession* session = app.session();
    session->setVolume(50);
    QSignalSpy jumped(session, &PlaybackSession::positionJumped);
    struct Case {
        Item item;
        std::function<bool()> done;
    };
    const Case cases[] = {
        {Item::volumeUp, [&] { return session->volume() == 55; }},
        {Item::volumeDown, [&] { return session->volume() == 50; }},
        {Item::playPause, [&] { return !player->player()->isPlaying(); }},
        {Item::playPause, [&] { return player->player()->isPlaying(); }},
        {Item::forward, [&] { return jumped.size() == 1; }},
        {Item::backward, [&] { return jumped.size() == 2; }},
        {Item::fullScreen, [&] { return player->window()->isFullScreen(); }},
        {Item::fullScreen, [&] { return !player->window()->isFullScreen(); }},
        {Item::showDanmaku,
         [&] { return !Preferences::shared().isShowDanmaku.get() && player->danmakuCanvas()->isHidden(); }},
        {Item::showDanmaku,
         [&] { return Preferences::shared().isShowDanmaku.get() && !player->danmakuCanvas()->isHidden(); }},
    };
    int row = 0;
    for (const Case& c : cases) {
        app.item(c.item)->trigger();
        EXPECT_TRUE(waitUntil(c.done)) << "row " << row << ": " << app.item(c.item)->text().toStdString();
        ++row;
    }
}

TEST(MainMenu, WhatPlayedIsOfferedAgainUnderRecentFiles) {
    Launched app;
    EXPECT_EQ(recentTexts(app.menu()), (QStringList{"没有最近打开的文件", "-", "清除最近打开"}));
    EXPECT_FALSE(app.item(Item::clearRecent)->isEnabled());

    const FileRef first = app.play(QStringLiteral("第01话 & more.mp4"));
    const FileRef second = app.play(QStringLiteral("b.mp4"));
    // Newest first; an ampersand is shown, not taken for a mnemonic.
    EXPECT_EQ(RecentFiles().paths(), (QStringList{second->url().toLocalFile(), first->url().toLocalFile()}));
    EXPECT_EQ(recentTexts(app.menu()), (QStringList{"b.mp4", "第01话 && more.mp4", "-", "清除最近打开"}));

    // Chosen from the menu in a later run: it joins the play list and plays.
    app.player()->player()->remove(first);
    // Created after both clips have played, so its first entry can only come from the menu choice
    // below.
    QSignalSpy began(app.session(), &PlaybackSession::playbackBegan);
    QAction* entry = recentEntry(app.menu(), "第01话 && more.mp4");
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    ASSERT_TRUE(waitUntil([&] { return !began.isEmpty(); }));
    EXPECT_EQ(began.first().first().toUrl(), first->url());

    // A file gone since says so and stays listed; clearing empties the list.
    QFile::remove(second->url().toLocalFile());
    // Looked up by text, so it does not matter that replaying the other file may have changed the
    // order.
    entry = recentEntry(app.menu(), "b.mp4");
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    // The error is searched for among all HUDs below the player, and only one that names the
    // missing file counts.
    EXPECT_TRUE(waitUntil([&] {
        for (HudView* hud : app.player()->findChildren<HudView*>()) {
            if (hud->kind() == HudView::Kind::error && hud->text().contains(QStringLiteral("b.mp4")))
                return true;
        }
        return false;
    }));
    // Still two: playing the first file again added no duplicate, and the failed open removed
    // nothing.
    EXPECT_EQ(RecentFiles().paths().size(), 2);
    app.item(Item::clearRecent)->trigger();
    EXPECT_TRUE(RecentFiles().paths().isEmpty());
    EXPECT_EQ(recentTexts(app.menu()).first(), "没有最近打开的文件");
}

// A share's file played is offered again by its address and user (never its password); chosen
// with its server gone, it goes through the login and says what is wrong.
TEST(MainMenu, AShareFileIsOfferedAgainUnderRecentFilesWithoutItsPassword) {
    Launched app;
    const QUrl played(QStringLiteral("webdav://viewer:secret@127.0.0.1:9/anime/%E7%AC%AC1%E8%AF%9D.mkv"));
    emit app.session()->playbackBegan(played, 0);
    ASSERT_EQ(RecentFiles().paths().size(), 1);
    EXPECT_EQ(QUrl(RecentFiles().paths().first()), played.adjusted(QUrl::RemovePassword));
    EXPECT_EQ(recentTexts(app.menu()).first(), "第1话.mkv");
    QAction* entry = recentEntry(app.menu(), "第1话.mkv");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->toolTip(), "http://viewer@127.0.0.1:9/anime/第1话.mkv");
    entry->trigger();
    EXPECT_TRUE(waitUntil([&] {
        for (HudView* hud : app.player()->findChildren<HudView*>()) {
            if (hud->kind() == HudView::Kind::error && hud->text().contains(QStringLiteral("127.0.0.1:9")))
                return true;
        }
        return false;
    }));
}

TEST(MainMenu, TheControlsThatNeedAnItemAppearWithTheFirstOne) {
    Launched app;
    PlayerUIView* overlay = app.player()->uiView();
    PlayerUIBottomView* bar = overlay->bottomView();
    EXPECT_TRUE(overlay->openButton()->isVisible());
    EXPECT_TRUE(overlay->dropHintLabel()->isVisible());
    EXPECT_FALSE(bar->playButton()->isVisible());
    EXPECT_FALSE(bar->progressSlider()->isVisible());

    app.play(QStringLiteral("a.mp4"));
    EXPECT_FALSE(overlay->openButton()->isVisible());
    EXPECT_FALSE(overlay->dropHintLabel()->isVisible());
    EXPECT_TRUE(bar->playButton()->isVisible());
    EXPECT_TRUE(bar->nextButton()->isVisible());
    EXPECT_TRUE(bar->progressSlider()->isVisible());
    EXPECT_TRUE(bar->playerListButton()->isVisible());
}

TEST(MainMenu, TheHelpMenuTellsTheVersion) {
    Launched app;
    QSignalSpy shown(app.menu(), &MainMenu::dialogShown);

    app.item(Item::about)->trigger();
    ASSERT_EQ(shown.size(), 1);
    auto* about = qobject_cast<QMessageBox*>(shown.takeFirst().first().value<QWidget*>());
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->windowTitle(), "关于 Tovalu");
    EXPECT_EQ(about->text(),
              "Tovalu " + AppIdentity::version() + "（构建 " + AppIdentity::buildVersion() + "）");
    EXPECT_FALSE(AppIdentity::version().isEmpty());
}
