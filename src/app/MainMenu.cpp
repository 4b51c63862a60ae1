#include "app/MainMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QUrl>

#include "app/ShortcutsDialog.h"
#include "files/LocalFile.h"
#include "files/ShareError.h"
#include "player/PlayerViewController.h"
#include "player/ui/PlayerUIBottomView.h"
#include "player/ui/PlayerUIView.h"
#include "session/PlaybackSession.h"
#include "settings/BlockListViewController.h"
#include "storage/Preferences.h"
#include "storage/RecentFiles.h"
#include "support/AppIdentity.h"
#include "ui/Button.h"

namespace {

// Items enabled only while the play list holds an item.
constexpr MainMenu::Item kNeedAnItem[] = {
    MainMenu::Item::playPause,   MainMenu::Item::next,           MainMenu::Item::forward,
    MainMenu::Item::backward,    MainMenu::Item::playList,       MainMenu::Item::rematch,
    MainMenu::Item::loadDanmaku, MainMenu::Item::danmakuSources,
};

// A file name as a menu shows it: an ampersand is not a mnemonic.
QString menuText(const QString& text) {
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A recent entry is a local path, or the address of a share's file.
bool isShareEntry(const QString& entry) {
    return !entry.startsWith(QLatin1Char('/')) && !QUrl(entry).scheme().isEmpty();
}

QString recentName(const QString& entry) {
    return isShareEntry(entry) ? QUrl(entry).fileName() : QFileInfo(entry).fileName();
}

QString recentFolder(const QString& entry) {
    return isShareEntry(entry) ? ShareError::shown(QUrl(entry).adjusted(QUrl::RemoveFilename))
                               : QFileInfo(entry).absolutePath();
}

}  // namespace

MainMenu::MainMenu(Preferences& preferences, RecentFiles& recentFiles, QObject* parent)
    : QObject(parent), preferences_(preferences), recentFiles_(recentFiles), bar_(new QMenuBar(nullptr)) {
    buildFileMenu();
    buildPlaybackMenu();
    buildDanmakuMenu();
    buildViewMenu();
    buildHelpMenu();
    updateItems();
}

MainMenu::~MainMenu() {
    // Not yet handed to a window: still ours.
    if (bar_ && !bar_->parent()) delete bar_.data();
}

QAction* MainMenu::add(QMenu* menu, const QString& text, Item tag, std::function<void()> run) {
    QAction* action = menu->addAction(text);
    action->setData(static_cast<int>(tag));
    // Our own items: the desktop moves none of them elsewhere.
    action->setMenuRole(QAction::NoRole);
    if (run) connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    return action;
}

QAction* MainMenu::item(Item tag) const {
    if (!bar_) return nullptr;
    const QList<QMenu*> menus = bar_->findChildren<QMenu*>();
    for (QMenu* menu : menus) {
        for (QAction* action : menu->actions()) {
            if (action->data().isValid() && action->data().toInt() == static_cast<int>(tag)) return action;
        }
    }
    return nullptr;
}

QWidget* MainMenu::mainWindow() const {
    if (player_ && player_->window()) return player_->window();
    return bar_ ? bar_->window() : nullptr;
}

// MARK: - Menus

void MainMenu::buildFileMenu() {
    fileMenu_ = bar_->addMenu(tr("文件"));
    // Inert until the player screen takes it over. Ctrl+N as before, beside the usual Ctrl+O.
    QAction* open = add(fileMenu_, tr("打开…"), Item::open, nullptr);
    open->setShortcuts({QKeySequence::Open, QKeySequence(Qt::CTRL | Qt::Key_N)});
    open->setEnabled(false);

    add(fileMenu_, tr("打开网络位置…"), Item::openNetworkLocation, [this] {
        if (openNetworkLocation) openNetworkLocation();
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));

    recentMenu_ = fileMenu_->addMenu(tr("最近打开"));
    recentMenu_->menuAction()->setData(static_cast<int>(Item::recent));
    recentMenu_->setToolTipsVisible(true);
    connect(recentMenu_, &QMenu::aboutToShow, this, &MainMenu::updateRecentMenu);
    updateRecentMenu();

    fileMenu_->addSeparator();
    QAction* preferences = add(fileMenu_, tr("偏好设置"), Item::preferences, [this] {
        if (showPreferences) showPreferences();
    });
    preferences->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    fileMenu_->addSeparator();
    QAction* quit = add(fileMenu_, tr("退出"), Item::quit, [] {
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}

void MainMenu::buildPlaybackMenu() {
    QMenu* menu = bar_->addMenu(tr("播放"));
    const auto onSession = [this](void (*run)(PlaybackSession*)) {
        return [this, run] {
            if (session_) run(session_);
        };
    };
    add(menu, tr("播放/暂停"), Item::playPause, onSession([](PlaybackSession* s) { s->togglePlay(); }))
        ->setShortcut(QKeySequence(Qt::Key_Space));
    add(menu, tr("下一个"), Item::next, onSession([](PlaybackSession* s) { s->playNext(); }));
    menu->addSeparator();
    add(menu, tr("快进 %1 秒").arg(PlayerKeyHandler::kShortJumpValue), Item::forward,
        onSession([](PlaybackSession* s) { s->jump(PlayerKeyHandler::kShortJumpValue); }))
        ->setShortcut(QKeySequence(Qt::Key_Right));
    add(menu, tr("快退 %1 秒").arg(PlayerKeyHandler::kShortJumpValue), Item::backward,
        onSession([](PlaybackSession* s) { s->jump(-PlayerKeyHandler::kShortJumpValue); }))
        ->setShortcut(QKeySequence(Qt::Key_Left));
    menu->addSeparator();
    add(menu, tr("增大音量"), Item::volumeUp,
        onSession([](PlaybackSession* s) { s->changeVolume(PlayerKeyHandler::kVolumeAddingValue); }))
        ->setShortcut(QKeySequence(Qt::Key_Up));
    add(menu, tr("减小音量"), Item::volumeDown,
        onSession([](PlaybackSession* s) { s->changeVolume(-PlayerKeyHandler::kVolumeAddingValue); }))
        ->setShortcut(QKeySequence(Qt::Key_Down));
    menu->addSeparator();
    add(menu, tr("选集…"), Item::playList,
        [this] { pressBarButton([](PlayerViewController* p) { p->uiView()->onTouchPlayerList(); }); });
    add(menu, tr("视频设置…"), Item::mediaSettings,
        [this] { pressBarButton([](PlayerViewController* p) { p->uiView()->onTouchMediaButton(); }); });
}

void MainMenu::buildDanmakuMenu() {
    QMenu* menu = bar_->addMenu(tr("弹幕"));
    QAction* show = add(menu, tr("显示弹幕"), Item::showDanmaku, nullptr);
    show->setCheckable(true);
    connect(show, &QAction::triggered, this,
            [this](bool checked) { preferences_.isShowDanmaku.set(checked); });
    add(menu, tr("弹幕设置…"), Item::danmakuSettings,
        [this] { pressBarButton([](PlayerViewController* p) { p->uiView()->onTouchDanmakuButton(); }); });
    add(menu, tr("屏蔽设置…"), Item::blockList, [this] { showBlockList(); });
    menu->addSeparator();
    add(menu, tr("重新匹配弹幕"), Item::rematch, [this] {
        if (player_) player_->searchDanmakuForCurrentFile();
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    add(menu, tr("加载本地弹幕…"), Item::loadDanmaku, [this] {
        if (player_) player_->danmakuSettingDidSelectLoadDanmaku();
    });
    add(menu, tr("弹幕来源…"), Item::danmakuSources, [this] {
        if (player_) player_->presentDanmakuSourcesPanel();
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    connect(menu, &QMenu::aboutToShow, this, &MainMenu::updateItems);
}

void MainMenu::buildViewMenu() {
    QMenu* menu = bar_->addMenu(tr("视图"));
    QAction* fullScreen = add(menu, tr("全屏"), Item::fullScreen, [this] {
        if (player_) player_->toggleFullScreen();
    });
    // Return as the screen always had it, and F11 as most Linux programs have it (the desktop's
    // own binding is often none at all).
    fullScreen->setShortcuts(
        {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_F11)});
    add(menu, tr("媒体库"), Item::library, [this] {
        if (toggleLibrary) toggleLibrary();
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
}

void MainMenu::buildHelpMenu() {
    QMenu* menu = bar_->addMenu(tr("帮助"));
    add(menu, tr("快捷键"), Item::shortcuts, [this] {
        showShortcuts();
    })->setShortcuts(QKeySequence::HelpContents);
    add(menu, tr("关于 %1").arg(AppIdentity::displayName()), Item::about, [this] { showAbout(); });
}

// MARK: - The screen

void MainMenu::attach(PlaybackSession* session, PlayerViewController* screen) {
    if (session_) disconnect(session_, nullptr, this, nullptr);
    session_ = session;
    player_ = screen;
    if (screen) screen->takeOverOpenItem(item(Item::open));
    if (session) {
        connect(session, &PlaybackSession::playListChanged, this, &MainMenu::updateItems);
        connect(session, &PlaybackSession::playbackBegan, this, [this](const QUrl& url) {
            if (url.isLocalFile()) {
                recentFiles_.add(url.toLocalFile());
            } else if (!url.scheme().isEmpty()) {
                // A share's file by its address and user: the password stays the keyring's.
                recentFiles_.add(url.toString(QUrl::RemovePassword | QUrl::FullyEncoded));
            }
        });
    }
    updateItems();
}

void MainMenu::updateItems() {
    const bool hasItem = session_ && !session_->playList().empty();
    for (const Item tag : kNeedAnItem) {
        if (QAction* action = item(tag)) action->setEnabled(hasItem);
    }
    for (const Item tag : {Item::volumeUp, Item::volumeDown, Item::mediaSettings, Item::danmakuSettings,
                           Item::showDanmaku, Item::blockList, Item::fullScreen}) {
        if (QAction* action = item(tag)) action->setEnabled(player_ != nullptr);
    }
    if (QAction* show = item(Item::showDanmaku)) show->setChecked(preferences_.isShowDanmaku.get());
}

void MainMenu::pressBarButton(const std::function<void(PlayerViewController*)>& press) {
    if (!player_) return;
    QPointer<PlayerViewController> player = player_;
    // A panel stands over its button: the bars come back first when they were hidden.
    player->uiView()->showControlView([player, press] {
        if (player) press(player);
    });
}

void MainMenu::showBlockList() {
    if (!player_) return;
    auto* panel = new BlockListViewController(preferences_);
    player_->dismissPresentedPanels();
    player_->presentAsModalWindow(panel);
}

// MARK: - Recent files

void MainMenu::updateRecentMenu() {
    recentMenu_->clear();
    const QStringList paths = recentFiles_.paths();
    QStringList names;
    for (const QString& path : paths) names.append(recentName(path));
    for (const QString& path : paths) {
        QString text = recentName(path);
        // Two files of one name: the folder tells them apart.
        if (names.count(text) > 1) text += QStringLiteral(" — ") + recentFolder(path);
        QAction* entry = recentMenu_->addAction(menuText(text));
        entry->setToolTip(isShareEntry(path) ? ShareError::shown(QUrl(path)) : path);
        connect(entry, &QAction::triggered, this, [this, path] { openRecent(path); });
    }
    if (paths.isEmpty()) {
        recentMenu_->addAction(tr("没有最近打开的文件"))->setEnabled(false);
    }
    recentMenu_->addSeparator();
    QAction* clear = add(recentMenu_, tr("清除最近打开"), Item::clearRecent, [this] {
        recentFiles_.clear();
        updateRecentMenu();
    });
    clear->setEnabled(!paths.isEmpty());
}

void MainMenu::openRecent(const QString& path) {
    // A file gone since is said so by the screen, as any file that cannot be read; the entry
    // stays until the list is cleared.
    if (!session_) return;
    if (isShareEntry(path)) {
        // Through the login: after a restart the share's password is still the keyring's.
        session_->openUrls({QUrl(path)});
        return;
    }
    session_->openFiles({LocalFile::make(QUrl::fromLocalFile(path))});
}

// MARK: - Help

void MainMenu::showShortcuts() {
    auto* dialog = new ShortcutsDialog(bar_, mainWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    emit dialogShown(dialog);
}

void MainMenu::showAbout() {
    const QString name = AppIdentity::displayName();
    auto* box = new QMessageBox(mainWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(tr("关于 %1").arg(name));
    box->setTextFormat(Qt::PlainText);
    box->setText(tr("%1 %2（构建 %3）").arg(name, AppIdentity::version(), AppIdentity::buildVersion()));
    box->setInformativeText(
        tr("在本地动画视频上同步显示弹幕的播放器。\n播放由 libVLC 完成，界面由 Qt 构建。"));
    // Our own text: the toolkit's button would speak English whatever the language.
    box->addButton(tr("关闭"), QMessageBox::AcceptRole);
    box->setWindowModality(Qt::WindowModal);
    box->open();
    emit dialogShown(box);
}
