/*
 * Shows a media engine's play list in a table that is built on first use. The table pulls row
 * counts, cells and heights from this controller, which reads the engine through a weakly held
 * delegate each time and treats a missing delegate, engine or row as nothing to show. Double
 * clicks and menu items turn the selected or clicked row back into a file, then act through the
 * delegate or the engine. After a deletion the table is reloaded and the panel's size asked for
 * again.
 */
#include "player/playlist/PlayerListViewController.h"

#include <QAction>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>
#include <algorithm>

#include "media/MediaPlayer.h"
#include "player/playlist/PlayerListTableViewCell.h"
#include "ui/Appearance.h"
#include "ui/Hud.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"

namespace {

QString lastPathComponent(const QUrl& url) {
    const QString name = QFileInfo(url.path()).fileName();
    return name.isEmpty() ? url.fileName() : name;
}

}  // namespace

PlayerListViewController::PlayerListViewController(QWidget* parent) : ViewController(parent) {}

PlayerListViewController::~PlayerListViewController() = default;

TableView* PlayerListViewController::tableView() {
    // Called for its effect: it builds the table together with its scroll view, so either accessor
    // may come first.
    scrollView();
    return tableView_;
}

ScrollView* PlayerListViewController::scrollView() {
    if (!scrollView_) {
        auto* table = new TableView;
        table->setDataSource(this);
        table->setDelegate(this);
        table->registerNibCell<PlayerListTableViewCell>();
        QPointer<PlayerListViewController> self(this);
        table->setDoubleAction([self](TableView*) {
            if (self) self->onDoubleClickTableRow();
        });

        auto* menu = new QMenu(table);
        auto* item = menu->addAction(tr("删除"));
        // The item keeps its closure; the closure holds the panel weakly.
        QObject::connect(item, &QAction::triggered, item, [self] {
            if (self) self->onClickDeleteItem();
        });
        // Re-matching is for the item that plays.
        auto* rematch = menu->addAction(tr("重新匹配弹幕"));
        QObject::connect(rematch, &QAction::triggered, rematch, [self] {
            if (self) self->onClickRematchItem();
        });
        // The clicked row and the playing item both change between openings, so the item's state
        // is worked out each time the menu is about to show.
        QObject::connect(menu, &QMenu::aboutToShow, menu, [self, rematch] {
            if (self) rematch->setEnabled(self->clickedIsCurrent());
        });
        table->setMenu(menu);
        menu_ = menu;
        deleteAction_ = item;
        rematchAction_ = rematch;

        tableView_ = table;
        scrollView_ = new ScrollView(table, this);
    }
    return scrollView_;
}

QSize PlayerListViewController::sizeHint() const {
    const QSize preferred = ViewController::sizeHint();
    // Reads the member rather than tableView(), so a layout asking for the size does not build the
    // table.
    if (!tableView_) return preferred;
    const QMargins margins = contentsMargins();
    // Never below what the list needs to show itself without scroll bars around it.
    const int rows = std::max(tableView_->verticalHeader()->length(), tableView_->minimumSizeHint().height());
    // With a preferred height of 500, no margins and a smaller table minimum, rows totalling 81
    // give 81, while rows totalling 1350 stay at 500 and scroll.
    return {preferred.width(), std::min(preferred.height(), rows + margins.top() + margins.bottom())};
}

void PlayerListViewController::loadView() {
    setPreferredContentSize(QSize(400, 500));
}

void PlayerListViewController::viewDidLoad() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollView());
    tableView()->reloadData();
}

FileRef PlayerListViewController::entry(int row) const {
    auto* delegate = delegate_.get();
    MediaPlayer* player = delegate ? delegate->player() : nullptr;
    // Negative rows and rows past the end give null, so callers can pass the table's selected or
    // clicked row straight in and test only the result.
    if (!player || row < 0) return nullptr;
    const FileList& list = player->playList();
    if (row >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(row)];
}

std::optional<int> PlayerListViewController::playingRow() const {
    auto* delegate = delegate_.get();
    MediaPlayer* player = delegate ? delegate->player() : nullptr;
    if (!player) return std::nullopt;
    const FileRef current = player->currentPlayItem();
    if (!current) return std::nullopt;
    const FileList& list = player->playList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Entries are matched by URL, not by handle, and null entries are skipped. If a file is
        // listed twice, the first row is the one reported.
        if (list[i] && list[i]->url() == current->url()) return static_cast<int>(i);
    }
    return std::nullopt;
}

int PlayerListViewController::numberOfRowsInTableView(TableView*) {
    auto* delegate = delegate_.get();
    MediaPlayer* player = delegate ? delegate->player() : nullptr;
    return player ? static_cast<int>(player->playList().size()) : 0;
}

QWidget* PlayerListViewController::tableViewViewForRow(TableView* tableView, int row) {
    auto* cell = tableView->dequeueReusableCell<PlayerListTableViewCell>();
    const FileRef file = entry(row);
    // Name and dot are both set on every call, because a dequeued cell may have served another
    // row.
    cell->setString(file ? std::optional<QString>(lastPathComponent(file->url())) : std::nullopt);
    const std::optional<int> playing = playingRow();
    cell->setShowPoint(playing && *playing == row);
    return cell;
}

double PlayerListViewController::tableViewHeightOfRow(TableView*, int row) {
    if (auto cached = cellHeightDic_.constFind(row); cached != cellHeightDic_.constEnd()) return *cached;
    // The fallback is returned without being stored, so the row is still measured properly once a
    // delegate is there.
    if (!delegate_.get()) return kFallbackRowHeight;
    const FileRef file = entry(row);
    const QString name = file ? lastPathComponent(file->url()) : QString();
    const std::optional<int> playing = playingRow();
    const int inset = PlayerListTableViewCell::kLeadingWithoutPoint + PlayerListTableViewCell::kTrailing;
    const int insetWithPoint =
        PlayerListTableViewCell::kLeadingWithPoint + PlayerListTableViewCell::kTrailingWithPoint;
    // The insets match the cell's own layout, so the text wraps here as it will on screen: a view
    // 400 wide leaves 373 for the playing row and 386 for the others.
    const double width = view()->width() - ((playing && *playing == row) ? insetWithPoint : inset);
    // The padding of 10 is the cell's top padding of 5 counted twice, which its layout takes off
    // the label's height again.
    const double height = heightForFont(name, Appearance::systemFont(kFontSize), width) + kVerticalPadding;
    cellHeightDic_.insert(row, height);
    return height;
}

void PlayerListViewController::onDoubleClickTableRow() {
    auto* delegate = delegate_.get();
    if (!delegate) return;
    // The file is fetched before the panels close, since the selection belongs to a table that
    // goes away with them.
    const FileRef file = entry(tableView()->selectedRow());
    if (!file) return;
    // Closing the panels deletes this one later; the delegate stays.
    delegate->dismissPresentedPanels();
    delegate->playFile(file);
}

bool PlayerListViewController::clickedIsCurrent() {
    auto* delegate = delegate_.get();
    MediaPlayer* player = delegate ? delegate->player() : nullptr;
    const FileRef file = entry(tableView()->clickedRow());
    return file && player && player->currentPlayItem() && player->currentPlayItem()->url() == file->url();
}

void PlayerListViewController::onClickRematchItem() {
    auto* delegate = delegate_.get();
    // Tested again although the menu disables the item, because playback can move on to another
    // file while the menu is open.
    if (!delegate || !clickedIsCurrent()) return;
    delegate->searchDanmakuForCurrentFile();
}

void PlayerListViewController::onClickDeleteItem() {
    auto* delegate = delegate_.get();
    if (!delegate) return;
    const FileRef file = entry(tableView()->clickedRow());
    MediaPlayer* player = delegate->player();
    if (!file || !player) return;
    // The engine's list has to change first: the reload reads its rows straight from there.
    player->remove(file);
    tableView()->reloadData();
    // A shorter list makes a shorter panel.
    updateGeometry();
}
