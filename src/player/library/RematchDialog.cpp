/*
 * Turns an episode picked on a search page into rows of file and episode, and shows them on a
 * second page to be confirmed. didSelectEpisode fills rows_, animeTitle_ and animeType_ and then
 * calls showConfirmation, which draws from them; the confirm button emits the same three members
 * and closes the dialog. Going back to the search page changes none of them: they stay until
 * another pick writes new ones.
 */
#include "player/library/RematchDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "match/SearchViewController.h"
#include "network/EpisodeType.h"

RematchDialog::RematchDialog(NetworkManager& network, const QString& keyword,
                             QList<EpisodeMapping::FileEntry> files, QWidget* parent)
    : QDialog(parent), files_(std::move(files)) {
    setObjectName(QStringLiteral("rematchDialog"));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    pages_ = new QStackedWidget(this);
    layout->addWidget(pages_);

    auto* searchPage = new QWidget(pages_);
    auto* searchLayout = new QVBoxLayout(searchPage);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    // The test reads files_ because the parameter was moved from in the initializer list and its
    // content can no longer be relied on.
    auto* hint =
        new QLabel(files_.size() == 1 ? tr("搜索这个视频所属的动画，选择它是哪一集。")
                                      : tr("搜索这些视频所属的动画，选择其中任意一集：各个视频按集数对应。"),
                   searchPage);
    hint->setWordWrap(true);
    searchLayout->addWidget(hint);
    search_ = new SearchViewController(network, searchPage);
    search_->setInitialKeyword(keyword);
    search_->setDelegate(this);
    searchLayout->addWidget(search_, 1);
    pages_->addWidget(searchPage);

    auto* confirmPage = new QWidget(pages_);
    auto* confirmLayout = new QVBoxLayout(confirmPage);
    confirmLayout->setContentsMargins(0, 0, 0, 0);
    summary_ = new QLabel(confirmPage);
    summary_->setWordWrap(true);
    confirmLayout->addWidget(summary_);
    list_ = new QTreeWidget(confirmPage);
    list_->setObjectName(QStringLiteral("rematchList"));
    list_->setHeaderLabels({tr("视频"), tr("剧集")});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    // File names take the spare width and the episode column fits its text; with the last section
    // stretching, that column would take the spare width instead.
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    list_->header()->setStretchLastSection(false);
    confirmLayout->addWidget(list_, 1);
    auto* buttons = new QDialogButtonBox(confirmPage);
    confirm_ = buttons->addButton(tr("重新匹配"), QDialogButtonBox::AcceptRole);
    // ResetRole makes the box emit neither accepted nor rejected for this button, so going back
    // leaves the dialog open.
    QPushButton* back = buttons->addButton(tr("返回搜索"), QDialogButtonBox::ResetRole);
    buttons->addButton(tr("取消"), QDialogButtonBox::RejectRole);
    confirmLayout->addWidget(buttons);
    pages_->addWidget(confirmPage);

    // The panel names its window as it loads: this window keeps its own title.
    search_->loadViewIfNeeded();
    setWindowTitle(files_.size() == 1 ? tr("修正匹配") : tr("重新匹配整个文件夹"));
    connect(back, &QPushButton::clicked, this, [this] {
        pages_->setCurrentIndex(0);
        search_->searchField()->setFocus();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(confirm_, &QPushButton::clicked, this, [this] {
        // Emitted before accept(), so directly connected receivers get the rows while the dialog
        // is still open.
        emit confirmed(rows_, animeTitle_, animeType_);
        accept();
    });
    resize(560, 520);
}

// The search panel is a child widget and outlives this destructor's body, as QWidget deletes
// children later; clearing the delegate keeps it from calling into a half-destroyed dialog.
RematchDialog::~RematchDialog() {
    search_->setDelegate(nullptr);
}

// With several files the picked id only selects the anime, and EpisodeMapping pairs the files with
// its episodes. An id the panel knows no anime for leaves the search page and the earlier rows as
// they are.
void RematchDialog::didSelectEpisode(SearchViewController* panel, qint64 episodeId) {
    const std::optional<SearchCollection> anime = panel->animeOf(episodeId);
    if (!anime) {
        return;
    }
    animeTitle_ = anime->animeTitle;
    animeType_ = text(anime->type);
    QList<EpisodeMapping::Episode> episodes;
    for (const Search& episode : anime->collection) {
        episodes.append({episode.id, episode.episodeTitle});
    }
    if (files_.size() == 1) {
        // One file: the episode the user picked, whatever its name says.
        for (const EpisodeMapping::Episode& episode : std::as_const(episodes)) {
            if (episode.episodeId == episodeId) {
                rows_ = {{files_.first().url, episode}};
            }
        }
    } else {
        rows_ = EpisodeMapping::map(files_, episodes);
    }
    showConfirmation();
}

// Rows without an episode are listed greyed out and not counted. With three rows of which two have
// an episode, the summary says 2 of 3 and the button is enabled; with none it is disabled, leaving
// only going back or cancelling.
void RematchDialog::showConfirmation() {
    list_->clear();
    int mapped = 0;
    for (const EpisodeMapping::Row& row : std::as_const(rows_)) {
        auto* item = new QTreeWidgetItem(list_);
        item->setText(0, row.url.fileName());
        item->setToolTip(0, row.url.toLocalFile());
        if (row.episode) {
            item->setText(1, row.episode->title);
            ++mapped;
        } else {
            item->setText(1, tr("保持不变"));
            item->setForeground(1, palette().color(QPalette::Disabled, QPalette::Text));
        }
    }
    summary_->setText(mapped > 0 ? tr("「%1」：%2 个视频中的 %3 个按集数对应如下，确认后保存。")
                                       .arg(animeTitle_)
                                       .arg(rows_.size())
                                       .arg(mapped)
                                 : tr("「%1」中没有和这些视频集数相同的剧集。").arg(animeTitle_));
    confirm_->setEnabled(mapped > 0);
    pages_->setCurrentIndex(1);
    confirm_->setFocus();
}
