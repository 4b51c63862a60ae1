#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QUrl>
#include <memory>

#include "app/AppDelegate.h"
#include "app/AppVersionViewController.h"
#include "files/LocalFile.h"
#include "player/PlayerViewController.h"
#include "player/shortcuts/ShortcutModel.h"
#include "player/shortcuts/ShortcutsViewController.h"
#include "session/ActionTable.h"
#include "session/PlaybackSession.h"
#include "settings/GlobalSettingViewController.h"
#include "settings/TextFieldAlert.h"
#include "storage/Preferences.h"
#include "support/TestProfile.h"
#include "support/Translations.h"
#include "ui/HudView.h"
#include "ui/WindowController.h"

// The panels as a user whose locale is English sees them, and as one whose locale is Chinese.
// Every case runs in a process of its own, so a translation installed here stays here.

using tovalu::test::TestProfile;

namespace {

// Installs what the program would choose under LANG=locale (the rest of the environment unset).
void startUnder(const QString& locale) {
    const Translations::Language language = Translations::languageFor(
        [&](const char* name) { return qstrcmp(name, "LANG") == 0 ? locale : QString(); });
    ASSERT_TRUE(Translations::install(language));
}

// A launched delegate whose update check is refused at once.
struct Launched {
    Launched() {
        Preferences::shared().host.set(QStringLiteral("http://127.0.0.1:9"));
        delegate.applicationDidFinishLaunching();
    }

    QStringList fileMenuTexts() {
        QStringList texts;
        for (QAction* item : delegate.mainMenu()->actions().first()->menu()->actions()) {
            if (!item->isSeparator()) {
                // The keys follow a tab.
                texts.append(item->text().section(QLatin1Char('\t'), 0, 0));
            }
        }
        return texts;
    }

    // Opens the global settings the way the menu does; the title of the window they open in.
    QString settingsWindowTitle() {
        delegate.onGlobalSettingItemDidClick();
        for (ViewController* presented :
             delegate.mainWindowController()->contentViewController()->presentedViewControllers()) {
            if (auto* panel = qobject_cast<GlobalSettingViewController*>(presented)) {
                return panel->window()->windowTitle();
            }
        }
        return {};
    }

    AppDelegate delegate;
};

QStringList errorHudTexts(QWidget* view) {
    QStringList texts;
    for (HudView* hud : view->findChildren<HudView*>()) {
        if (hud->kind() == HudView::Kind::error && !hud->isHiding()) {
            texts.append(hud->text());
        }
    }
    return texts;
}

}  // namespace

TEST(EnglishInterfaceTest, SettingsWindowMenuAndButtonsSpeakEnglish) {
    startUnder(QStringLiteral("en_GB.UTF-8"));
    Launched app;
    EXPECT_EQ(app.settingsWindowTitle(), QStringLiteral("Settings"));
    QStringList menus;
    for (QAction* menu : app.delegate.mainMenu()->actions()) menus.append(menu->text());
    EXPECT_EQ(menus, (QStringList{"File", "Playback", "Danmaku", "View", "Help"}));
    EXPECT_EQ(app.fileMenuTexts(),
              (QStringList{"Open…", "Open Network Location…", "Open Recent", "Preferences", "Quit"}));
    // The actions, their groups and the mouse's names, as the panel and the key list show them.
    EXPECT_EQ(ActionTable::find("play")->displayText(), QStringLiteral("Play"));
    EXPECT_EQ(ActionTable::find("play")->groupText(), QStringLiteral("Playback"));
    EXPECT_EQ(ActionTable::find("forward")->displayText(), QStringLiteral("Forward 5 s"));
    EXPECT_EQ(Binding::mouse(Binding::Mouse::back).displayText(), QStringLiteral("Mouse Back"));
    ShortcutsViewController shortcuts(app.delegate.session()->actions());
    shortcuts.view();
    EXPECT_EQ(shortcuts.model()->headerData(ShortcutModel::action, Qt::Horizontal).toString(),
              QStringLiteral("Action"));
    EXPECT_EQ(shortcuts.replaceButton()->text(), QStringLiteral("Replace"));

    TextFieldAlert alert(GlobalSettingViewController::tr("请求域名"), QString(), QSize(250, 25));
    EXPECT_EQ(alert.okButton()->text(), QStringLiteral("OK"));
    EXPECT_EQ(alert.cancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(GlobalSettingViewController::cacheDayText(1), QStringLiteral("1 day"));
    EXPECT_EQ(GlobalSettingViewController::cacheDayText(7), QStringLiteral("7 days"));

    // The version sits where English puts it, not between two translated halves.
    UpdateInfo update;
    update.shortVersion = QStringLiteral("1.2.1");
    AppVersionViewController panel(update);
    panel.loadViewIfNeeded();
    EXPECT_EQ(panel.title(), QStringLiteral("New version 1.2.1"));
}

TEST(EnglishInterfaceTest, ErrorHudSpeaksEnglish) {
    // No locale at all (a bare service environment) is English too.
    startUnder(QString());
    const QString folder = TestProfile::makeDir(QStringLiteral("videos"));
    PlayerViewController controller{PlayerServices::shared()};
    controller.view();
    controller.show();
    controller.session()->openFiles({LocalFile::make(QUrl::fromLocalFile(folder + "/gone.mkv"))});
    QStringList errors;
    ASSERT_TRUE(tovalu::test::waitFor([&] {
        errors = errorHudTexts(&controller);
        return !errors.isEmpty();
    }));
    // The system's reason, in English too.
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("Cannot read \"")) &&
                errors.first().endsWith(QStringLiteral("no such file or folder")))
        << errors.first().toStdString();
    EXPECT_TRUE(errors.first().contains(QStringLiteral("gone.mkv")));
}

TEST(EnglishInterfaceTest, ChineseLocaleKeepsTheChineseTexts) {
    startUnder(QStringLiteral("zh_CN.UTF-8"));
    Launched app;
    EXPECT_EQ(app.settingsWindowTitle(), QStringLiteral("设置"));
    EXPECT_EQ(app.fileMenuTexts(), (QStringList{"打开…", "打开网络位置…", "最近打开", "偏好设置", "退出"}));
    EXPECT_EQ(GlobalSettingViewController::cacheDayText(7), QStringLiteral("7天"));
}
