/*
 * Builds the menu bar and keeps its items in step with the session, the screen and the
 * preferences. The build functions make one QAction for each row of the action table and tag it,
 * and item() later finds it by that tag. Triggering such an item goes by its row id through the
 * attached session's table, so the bar can exist before attach() and simply does nothing until
 * then. applyBindings() refreshes texts and keys, updateItems() the enabled states and the danmaku
 * check, and updateRecentMenu() rebuilds the recent entries from the stored list.
 */
#include "app/MainMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QUrl>

#include "files/LocalFile.h"
#include "files/ShareError.h"
#include "player/PlayerViewController.h"
#include "session/ActionTable.h"
#include "session/PlaybackSession.h"
#include "settings/BlockListViewController.h"
#include "storage/Preferences.h"
#include "storage/RecentFiles.h"
#include "support/AppIdentity.h"

namespace {

// Items enabled only while the play list holds an item.
constexpr MainMenu::Item kNeedAnItem[] = {
    MainMenu::Item::playPause,      MainMenu::Item::next,        MainMenu::Item::forward,
    MainMenu::Item::backward,       MainMenu::Item::fineForward, MainMenu::Item::fineBackward,
    MainMenu::Item::playList,       MainMenu::Item::rematch,     MainMenu::Item::loadDanmaku,
    MainMenu::Item::danmakuSources,
};

// A key the menu owns: one that typing never makes. Plain keys are the player screen's.
bool isMenuKey(const Binding& binding) {
    // Mouse and empty bindings go first, as they have no key to judge. Shift is not among the
    // modifiers tested: Shift+Right stays a plain key, while Ctrl+Right and F11 count as menu
    // keys.
    if (binding.isMouse() || binding.isNull()) return false;
    if (binding.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return true;
    return binding.keyCode() >= Qt::Key_F1 && binding.keyCode() <= Qt::Key_F35;
}

// A file name as a menu shows it: an ampersand is not a mnemonic.
QString menuText(const QString& text) {
    // replace() changes the string in place, hence the copy. "A & B.mkv" becomes "A && B.mkv",
    // which the menu draws with one ampersand.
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

// The bar starts without a parent, since the window that will own it does not exist yet. The
// closing updateItems() finds neither session nor screen and so disables what depends on them.
MainMenu::MainMenu(Preferences& preferences, RecentFiles& recentFiles, QObject* parent)
    : QObject(parent), preferences_(preferences), recentFiles_(recentFiles), bar_(new QMenuBar(nullptr)) {
    buildFileMenu();
    buildPlaybackMenu();
    buildDanmakuMenu();
    buildViewMenu();
    buildHelpMenu();
    updateItems();
}

// bar_ is a QPointer: when a window owned the bar and has already deleted it, the pointer is null
// and nothing is deleted twice.
MainMenu::~MainMenu() {
    // Not yet handed to a window: still ours.
    if (bar_ && !bar_->parent()) delete bar_.data();
}

QAction* MainMenu::add(QMenu* menu, const QString& text, Item tag, std::function<void()> run) {
    QAction* action = menu->addAction(text);
    action->setData(static_cast<int>(tag));
    // Our own items: the desktop moves none of them elsewhere.
    action->setMenuRole(QAction::NoRole);
    // With this object as context the connection ends when the menu object does, so the captured
    // function cannot run afterwards.
    if (run) connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    return action;
}

// An item whose work is a table row. The session is looked up when the item is triggered, not when
// it is built, so one connection serves whichever session is attached. An id the table does not
// know is shown as its own text.
QAction* MainMenu::add(QMenu* menu, Item tag, const char* id) {
    const QString name = QString::fromLatin1(id);
    const PlayerAction* row = ActionTable::find(name);
    QAction* action = add(menu, row ? row->displayText() : name, tag, [this, name] {
        if (session_) session_->actions()->trigger(name);
    });
    // Only items that last as long as their menus belong here, because applyBindings() goes
    // through these pointers later. 清除最近打开 is deleted at each rebuild of its menu and is therefore
    // made by the other overload.
    rows_.insert(action, name);
    return action;
}

void MainMenu::applyBindings() {
    for (auto it = rows_.cbegin(); it != rows_.cend(); ++it) {
        QAction* action = it.key();
        const PlayerAction* row = ActionTable::find(it.value());
        // The user's bindings once a session is attached, the row's defaults before that, and none
        // for an unknown id.
        const QList<Binding> bindings = session_ ? session_->actions()->bindings().bindings(it.value())
                                        : row    ? QList<Binding>(row->defaults.begin(), row->defaults.end())
                                                 : QList<Binding>();
        QStringList shown;
        QList<QKeySequence> keys;
        for (const Binding& binding : bindings) {
            shown.append(binding.displayText());
            // All keys are shown, but only menu keys become shortcuts: with Space and Ctrl+P
            // bound, the column reads "Space, Ctrl+P" and the item itself answers to Ctrl+P alone.
            if (isMenuKey(binding)) keys.append(binding.keySequence());
        }
        const QString text = row ? row->displayText() : it.value();
        // After a tab the menu shows the keys as its shortcut column, plain keys included.
        action->setText(shown.isEmpty() ? text : text + QLatin1Char('\t') + shown.join(QStringLiteral(", ")));
        // This replaces the whole list, so a key the user took away stops working; an empty list
        // removes every shortcut.
        action->setShortcuts(keys);
    }
}

QAction* MainMenu::item(Item tag) const {
    if (!bar_) return nullptr;
    // The search is recursive, so submenus such as 最近打开 are covered too.
    const QList<QMenu*> menus = bar_->findChildren<QMenu*>();
    for (QMenu* menu : menus) {
        for (QAction* action : menu->actions()) {
            // Separators and the recent entries carry no data and are passed over.
            if (action->data().isValid() && action->data().toInt() == static_cast<int>(tag)) return action;
        }
    }
    return nullptr;
}

QWidget* MainMenu::mainWindow() const {
    // The screen's window is preferred. A bar without a parent is its own window, so the fallback
    // may give the bar itself.
    if (player_ && player_->window()) return player_->window();
    return bar_ ? bar_->window() : nullptr;
}

// MARK: - Menus

void MainMenu::buildFileMenu() {
    fileMenu_ = bar_->addMenu(tr("文件"));
    // Inert until the player screen is attached.
    add(fileMenu_, Item::open, "open")->setEnabled(false);
    add(fileMenu_, Item::openNetworkLocation, "openNetworkLocation");

    recentMenu_ = fileMenu_->addMenu(tr("最近打开"));
    // A submenu is reached through its own action, so the tag goes there for item() to find it.
    recentMenu_->menuAction()->setData(static_cast<int>(Item::recent));
    recentMenu_->setToolTipsVisible(true);
    connect(recentMenu_, &QMenu::aboutToShow, this, &MainMenu::updateRecentMenu);
    // Filled once now as well, so that its items can be found before the menu is first opened.
    updateRecentMenu();

    fileMenu_->addSeparator();
    add(fileMenu_, Item::preferences, "preferences");
    fileMenu_->addSeparator();
    add(fileMenu_, Item::quit, "quit");
}

void MainMenu::buildPlaybackMenu() {
    QMenu* menu = bar_->addMenu(tr("播放"));
    add(menu, Item::playPause, "playPause");
    add(menu, Item::next, "next");
    menu->addSeparator();
    add(menu, Item::forward, "forward");
    add(menu, Item::backward, "backward");
    add(menu, Item::fineForward, "fineForward");
    add(menu, Item::fineBackward, "fineBackward");
    menu->addSeparator();
    add(menu, Item::volumeUp, "volumeUp");
    add(menu, Item::volumeDown, "volumeDown");
    add(menu, Item::mute, "mute");
    menu->addSeparator();
    add(menu, Item::speedUp, "speedUp");
    add(menu, Item::speedDown, "speedDown");
    add(menu, Item::speedReset, "speedReset");
    menu->addSeparator();
    add(menu, Item::playList, "playList");
    add(menu, Item::mediaSettings, "mediaSettings");
    menu->addSeparator();
    add(menu, Item::screenshot, "screenshot");
    add(menu, Item::screenshotWithDanmaku, "screenshotWithDanmaku");
}

void MainMenu::buildDanmakuMenu() {
    QMenu* menu = bar_->addMenu(tr("弹幕"));
    // A click flips the check by itself; updateItems() sets it back to what the preference says.
    add(menu, Item::showDanmaku, "toggleDanmaku")->setCheckable(true);
    add(menu, Item::danmakuSettings, "danmakuSettings");
    add(menu, Item::blockList, "blockList");
    menu->addSeparator();
    add(menu, Item::offsetBack, "danmakuOffsetBack");
    add(menu, Item::offsetForward, "danmakuOffsetForward");
    menu->addSeparator();
    add(menu, Item::rematch, "rematch");
    add(menu, Item::loadDanmaku, "loadDanmaku");
    add(menu, Item::danmakuSources, "danmakuSources");
    connect(menu, &QMenu::aboutToShow, this, &MainMenu::updateItems);
}

void MainMenu::buildViewMenu() {
    QMenu* menu = bar_->addMenu(tr("视图"));
    add(menu, Item::fullScreen, "toggleFullScreen");
    add(menu, Item::library, "library");
}

void MainMenu::buildHelpMenu() {
    QMenu* menu = bar_->addMenu(tr("帮助"));
    add(menu, Item::keyList, "keyList");
    add(menu, Item::shortcuts, "shortcuts");
    // Not a row of the table, so it works without a session.
    add(menu, tr("关于 %1").arg(AppIdentity::displayName()), Item::about, [this] { showAbout(); });
    // Comes last, when rows_ holds the items of every menu.
    applyBindings();
}

// MARK: - The screen

void MainMenu::attach(PlaybackSession* session, PlayerViewController* screen) {
    // Without this a replaced session would go on adding what it plays to the recent files.
    if (session_) {
        disconnect(session_, nullptr, this, nullptr);
        disconnect(session_->actions(), nullptr, this, nullptr);
    }
    session_ = session;
    player_ = screen;
    // updateItems() leaves this item alone; its state is decided here.
    if (QAction* open = item(Item::open)) open->setEnabled(screen != nullptr);
    if (session) {
        ActionTable* actions = session->actions();
        // The handlers read the public callbacks when they run, so these may be assigned after
        // attach(); an empty one is skipped.
        actions->setHandler(QStringLiteral("openNetworkLocation"), [this] {
            if (openNetworkLocation) openNetworkLocation();
        });
        actions->setHandler(QStringLiteral("preferences"), [this] {
            if (showPreferences) showPreferences();
        });
        actions->setHandler(QStringLiteral("quit"), [] {
            // Queued, so the trigger returns to the event loop before the application begins to
            // quit.
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        });
        actions->setHandler(QStringLiteral("library"), [this] {
            if (toggleLibrary) toggleLibrary();
        });
        actions->setHandler(QStringLiteral("blockList"), [this] { showBlockList(); });
        connect(actions, &ActionTable::bindingsChanged, this, &MainMenu::applyBindings);
        connect(&preferences_, &Preferences::changed, this, [this](KeyName key) {
            if (key == KeyName::showDanmaku) updateItems();
        });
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
    // The new session's bindings may differ from the defaults shown so far; with a null session
    // the defaults return.
    applyBindings();
    updateItems();
}

// Items fall into three groups: those that need something in the play list, the screenshots, which
// need that and a screen, and those that need a screen only. Items in none of them, such as quit
// and preferences, keep their state.
void MainMenu::updateItems() {
    const bool hasItem = session_ && !session_->playList().empty();
    for (const Item tag : kNeedAnItem) {
        if (QAction* action = item(tag)) action->setEnabled(hasItem);
    }
    for (const Item tag : {Item::screenshot, Item::screenshotWithDanmaku}) {
        if (QAction* action = item(tag)) action->setEnabled(hasItem && player_ != nullptr);
    }
    for (const Item tag :
         {Item::volumeUp, Item::volumeDown, Item::mute, Item::speedUp, Item::speedDown, Item::speedReset,
          Item::mediaSettings, Item::danmakuSettings, Item::showDanmaku, Item::offsetBack,
          Item::offsetForward, Item::blockList, Item::fullScreen, Item::keyList, Item::shortcuts}) {
        if (QAction* action = item(tag)) action->setEnabled(player_ != nullptr);
    }
    // setChecked() does not emit triggered, so matching the check to the preference does not run
    // the item's action.
    if (QAction* show = item(Item::showDanmaku)) show->setChecked(preferences_.isShowDanmaku.get());
}

void MainMenu::showBlockList() {
    if (!player_) return;
    auto* panel = new BlockListViewController(preferences_);
    // Panels already open are dismissed before the new one is presented, so the call does not
    // concern it.
    player_->dismissPresentedPanels();
    player_->presentAsModalWindow(panel);
}

// MARK: - Recent files

void MainMenu::updateRecentMenu() {
    // Deletes the old entries together with their connections, and 清除最近打开 too, which is added
    // again below.
    recentMenu_->clear();
    const QStringList paths = recentFiles_.paths();
    // All names are gathered first, so that the earlier of two equal names is marked as well:
    // /a/01.mkv and /b/01.mkv become "01.mkv — /a" and "01.mkv — /b".
    QStringList names;
    for (const QString& path : paths) names.append(recentName(path));
    for (const QString& path : paths) {
        QString text = recentName(path);
        // Two files of one name: the folder tells them apart.
        if (names.count(text) > 1) text += QStringLiteral(" — ") + recentFolder(path);
        // Escaped only after the folder is added, since that may hold an ampersand too.
        QAction* entry = recentMenu_->addAction(menuText(text));
        entry->setToolTip(isShareEntry(path) ? ShareError::shown(QUrl(path)) : path);
        // The path is captured by value, as the list it comes from ends with this call.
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

void MainMenu::showAbout() {
    const QString name = AppIdentity::displayName();
    // On the heap and deleted on close, because open() returns at once and the box outlives this
    // function.
    auto* box = new QMessageBox(mainWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(tr("关于 %1").arg(name));
    box->setTextFormat(Qt::PlainText);
    // The three values are filled in by one arg() call, so a percent sign and digit inside one
    // value are not taken for a place to fill.
    box->setText(tr("%1 %2（构建 %3）").arg(name, AppIdentity::version(), AppIdentity::buildVersion()));
    box->setInformativeText(
        tr("在本地动画视频上同步显示弹幕的播放器。\n播放由 libVLC 完成，界面由 Qt 构建。"));
    // Our own text: the toolkit's button would speak English whatever the language.
    box->addButton(tr("关闭"), QMessageBox::AcceptRole);
    box->setWindowModality(Qt::WindowModal);
    box->open();
    emit dialogShown(box);
}
