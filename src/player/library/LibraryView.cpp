/*
 * Lays a media library over the player screen, as a sibling of the cover widget with the same
 * geometry, and hides again once something plays. Three lists share one LibraryModel and differ in
 * their root index: the continue-watching tiles, the series, and the episodes of the chosen
 * series. On a model reset, rememberPlace stores the user's place as a key and a URL, and
 * contentReset finds it again in the new content and passes it to showSeries. User actions go to
 * MediaLibrary or PlaybackSession, whose signals come back to refresh, hide or show the view.
 */
#include "player/library/LibraryView.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include "library/LibraryModel.h"
#include "library/MediaLibrary.h"
#include "library/ThumbnailMaker.h"
#include "match/SearchViewController.h"
#include "player/library/LibraryItemDelegate.h"
#include "player/library/LibraryListView.h"
#include "player/library/RematchDialog.h"
#include "session/PlaybackSession.h"
#include "support/Error.h"
#include "ui/Hud.h"
#include "ui/HudView.h"

// The parent is the cover's parent, not the cover, so that the cover's geometry can be used
// unchanged in fitCover. The library and the cover are used here without a check and must exist;
// the session may be null, and the methods that use it test for that.
LibraryView::LibraryView(MediaLibrary* library, PlaybackSession* session, QWidget* cover)
    : QWidget(cover->parentWidget()), library_(library), session_(session), cover_(cover) {
    setObjectName(QStringLiteral("libraryView"));
    // A QWidget subclass does not draw the background of a style sheet by itself; without this
    // attribute the player would not be painted over with the #libraryView colour.
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    setAcceptDrops(true);
    // Comes before the model's signals are connected below. Qt calls slots in the order of
    // connection, so the lists, attached to the model in here, handle a reset first, and
    // contentReset then sets roots and hidden rows that the lists' own reset would otherwise
    // clear.
    build();
    // No layout holds this widget over the cover, so its size and position follow the events seen
    // by eventFilter.
    cover->installEventFilter(this);
    fitCover();
    LibraryModel* model = library_->model();
    // Has to be the signal before the reset: the lists' current indexes can still be read then,
    // and are invalid afterwards.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &LibraryView::rememberPlace);
    connect(model, &QAbstractItemModel::modelReset, this, &LibraryView::contentReset);
    // A scan that ends within the delay shows no overlay, so short rescans do not flash. The
    // conditions are tested again on timeout, because the library may have been hidden meanwhile
    // or an overlay may still be there.
    scanHudDelay_ = new QTimer(this);
    scanHudDelay_->setSingleShot(true);
    scanHudDelay_->setInterval(kScanHudDelayMs);
    connect(scanHudDelay_, &QTimer::timeout, this, [this] {
        if (library_ && library_->isScanning() && isVisible() && !scanHud_) {
            scanHud_ = ::showLoading(this, tr("正在扫描媒体库…"));
        }
    });
    connect(library_, &MediaLibrary::scanningChanged, this, &LibraryView::scanningChanged);
    // Without an overlay nothing pops up here; the count is then found in the status line.
    connect(library_, &MediaLibrary::scanFinished, this, [this](int count) {
        // Said once the overlay that waited for it goes: what the scan found.
        if (scanHud_) {
            scanHud_->dismiss(false);
            ::showHUD(this, tr("%n 个视频", nullptr, count));
        }
    });
    connect(library_, &MediaLibrary::failed, this, &LibraryView::showError);
    // Starting a video from the library and a change of item in the session both lead to
    // hideLibrary, which may run twice for one start; the second call finds the view already
    // hidden.
    connect(library_, &MediaLibrary::playStarted, this, &LibraryView::hideLibrary);
    if (session_) {
        connect(session_, &PlaybackSession::itemChanged, this, &LibraryView::hideLibrary);
        connect(session_, &PlaybackSession::playbackLeft, this, &LibraryView::showLibrary);
    }
    // The player takes the focus as its window comes up or back: while the library covers it,
    // the keys are the library's.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // The new focus widget is null when the application loses focus. The library's lists are
        // not inside the cover, so the focus change made by focusList does not bring this handler
        // back into action.
        if (isVisible() && now && cover_ && (now == cover_ || cover_->isAncestorOf(now))) {
            focusList();
        }
    });
    // The model may already hold content, for which no reset signal would come, so the first
    // filling is done by hand.
    contentReset();
}

LibraryView::~LibraryView() {
    // The lists go before QObject would disconnect this: focus moving as they go must not
    // reach them.
    disconnect(qApp, nullptr, this, nullptr);
}

// Builds the widgets once, top to bottom: header, continue-watching strip, splitter with series
// and episodes, and the hint for an empty library. What is visible and which root each list shows
// is left to contentReset and showSeries.
void LibraryView::build() {
    // The secondary rule matches a dynamic property. It is set on the labels while they are built;
    // a later change would not restyle a label until its style is applied again.
    setStyleSheet(QStringLiteral(
        "#libraryView { background: #17191d; }"
        "#libraryView QLabel { color: #e8e8e8; }"
        "#libraryView QLabel[secondary=\"true\"] { color: #9aa0a6; }"
        "#libraryView QListView { background: transparent; border: none; color: #e8e8e8; outline: 0; }"
        "#libraryView QPushButton { color: #e8e8e8; background: #2a2d33; border: 1px solid #3a3d44;"
        " border-radius: 4px; padding: 4px 12px; }"
        "#libraryView QPushButton:hover { background: #343841; }"
        "#libraryView QSplitter::handle { background: #23262b; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 8);
    layout->setSpacing(8);

    auto* header = new QHBoxLayout;
    title_ = new QLabel(tr("媒体库"), this);
    QFont big = title_->font();
    // Scaled from the label's own font rather than fixed, so it follows the system's setting: 10
    // pt becomes 14 pt.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    title_->setFont(big);
    status_ = new QLabel(this);
    status_->setProperty("secondary", true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // With the width hint ignored, a long error message is cut off instead of forcing the window
    // wider. The stretch of 1 in the header gives the label the space that is left.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addFolder_ = new QPushButton(tr("添加文件夹…"), this);
    rescan_ = new QPushButton(tr("重新扫描"), this);
    back_ = new QPushButton(tr("返回播放"), this);
    restore_ = new QPushButton(this);
    restore_->hide();
    for (QPushButton* button : {addFolder_, rescan_, back_, restore_}) {
        // A click on a button leaves the focus in the list, so the arrow keys go on working there;
        // Tab still reaches the buttons.
        button->setFocusPolicy(Qt::TabFocus);
    }
    back_->hide();
    header->addWidget(title_);
    header->addSpacing(12);
    header->addWidget(status_, 1);
    header->addWidget(restore_);
    header->addWidget(back_);
    header->addWidget(rescan_);
    header->addWidget(addFolder_);
    layout->addLayout(header);
    connect(addFolder_, &QPushButton::clicked, this, &LibraryView::chooseFolder);
    connect(rescan_, &QPushButton::clicked, library_, &MediaLibrary::rescan);
    connect(back_, &QPushButton::clicked, this, &LibraryView::hideLibrary);
    connect(restore_, &QPushButton::clicked, this, [this] {
        // Passes the whole list of hidden files with false, so one click brings all of them back.
        if (library_) library_->setHidden(library_->model()->content().hidden, false);
    });

    continueTitle_ = new QLabel(tr("继续观看"), this);
    QFont section = continueTitle_->font();
    section.setBold(true);
    continueTitle_->setFont(section);
    layout->addWidget(continueTitle_);
    continue_ = new LibraryListView(this);
    continue_->setObjectName(QStringLiteral("continueView"));
    continue_->setFlow(QListView::LeftToRight);
    continue_->setWrapping(false);
    continue_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    continue_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A view does not take ownership of its delegate, so the list is made its parent and they go
    // together.
    auto* tiles = new LibraryItemDelegate(LibraryItemDelegate::Shape::tile, continue_);
    continue_->setItemDelegate(tiles);
    continue_->setModel(library_->model());
    // The hint is asked for with a default option and no index, so the tile shape must be able to
    // give its height without either. A tile of 150 pixels makes a strip of 166.
    continue_->setFixedHeight(tiles->sizeHint(QStyleOptionViewItem(), {}).height() + 16);
    layout->addWidget(continue_);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    series_ = new LibraryListView(splitter_);
    series_->setObjectName(QStringLiteral("seriesView"));
    series_->setItemDelegate(new LibraryItemDelegate(LibraryItemDelegate::Shape::seriesRow, series_));
    series_->setModel(library_->model());
    // The chosen series above its episodes: its title, then its kind and count (or, unmatched,
    // where its files lie).
    auto* episodesPane = new QWidget(splitter_);
    auto* paneLayout = new QVBoxLayout(episodesPane);
    paneLayout->setContentsMargins(8, 0, 0, 0);
    paneLayout->setSpacing(2);
    seriesTitle_ = new QLabel(episodesPane);
    seriesTitle_->setObjectName(QStringLiteral("seriesTitle"));
    QFont heading = seriesTitle_->font();
    heading.setPointSizeF(heading.pointSizeF() * 1.2);
    heading.setBold(true);
    seriesTitle_->setFont(heading);
    seriesTitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    seriesDetail_ = new QLabel(episodesPane);
    seriesDetail_->setObjectName(QStringLiteral("seriesDetail"));
    seriesDetail_->setProperty("secondary", true);
    seriesDetail_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    paneLayout->addWidget(seriesTitle_);
    paneLayout->addWidget(seriesDetail_);
    paneLayout->addSpacing(4);
    episodes_ = new LibraryListView(episodesPane);
    paneLayout->addWidget(episodes_, 1);
    episodes_->setObjectName(QStringLiteral("episodesView"));
    episodes_->setItemDelegate(new LibraryItemDelegate(LibraryItemDelegate::Shape::episodeRow, episodes_));
    episodes_->setModel(library_->model());
    // The order of these two calls fixes the indexes used for the stretch factors: 0 is the series
    // list, 1 the episodes pane.
    splitter_->addWidget(series_);
    splitter_->addWidget(episodesPane);
    splitter_->setStretchFactor(0, 2);
    splitter_->setStretchFactor(1, 3);
    // Keeps the handle from being dragged until one of the lists has no width left.
    splitter_->setChildrenCollapsible(false);
    layout->addWidget(splitter_, 1);

    empty_ = new QLabel(tr("媒体库还是空的。\n添加一个存放动画的文件夹，或者把视频拖进窗口直接播放。"), this);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setProperty("secondary", true);
    empty_->setWordWrap(true);
    // Shares the stretch with the splitter above; contentReset shows at most one of the two, so
    // whichever is visible fills the space.
    layout->addWidget(empty_, 1);

    // The selection model exists since setModel above. Setting a model again would bring a new
    // selection model, and this connection would have to be made again.
    connect(series_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { showSeries(current); });
    connect(series_, &QAbstractItemView::activated, this, [this] { episodes_->setFocus(); });
    connect(series_, &LibraryListView::rightPressed, this, [this] { episodes_->setFocus(); });
    connect(episodes_, &LibraryListView::leftPressed, this, [this] { series_->setFocus(); });
    ThumbnailMaker* thumbnails = library_->thumbnails();
    for (LibraryListView* list : {continue_, episodes_}) {
        // Both kinds of index, tile and episode, go to play as they are. The series list is left
        // out: activating a series moves the focus to its episodes.
        connect(list, &QAbstractItemView::activated, library_, &MediaLibrary::play);
        // The cast holds because build gave both lists a LibraryItemDelegate; another delegate
        // class here would break it.
        auto* delegate = static_cast<LibraryItemDelegate*>(list->itemDelegate());
        // The delegate may paint after the thumbnail maker is gone, hence the QPointer; it then
        // gets a null image and draws a plain frame.
        delegate->setThumbnailSource(
            [thumbnails = QPointer<ThumbnailMaker>(thumbnails)](const QModelIndex& index) {
                return thumbnails ? thumbnails->thumbnail(index.data(LibraryModel::UrlRole).toUrl(),
                                                          index.data(LibraryModel::StampRole).toString())
                                  : QImage();
            });
        // One repaint for the pictures that came in together.
        connect(thumbnails, &ThumbnailMaker::thumbnailReady, list->viewport(), qOverload<>(&QWidget::update));
    }
    for (LibraryListView* list : {continue_, series_, episodes_}) {
        connect(list, &LibraryListView::contextMenuAsked, this, &LibraryView::showContextMenu);
    }
}

// The old error is cleared before updateStatus runs, since an error there takes precedence and
// would hide the scanning text.
void LibraryView::scanningChanged(bool scanning) {
    // A new scan says again what is wrong.
    if (scanning) {
        lastError_.clear();
        scanHudDelay_->start();
    } else {
        // The overlay, if it came, goes with what the scan found (scanFinished).
        scanHudDelay_->stop();
    }
    updateStatus();
}

void LibraryView::chooseFolder() {
    const QString folder = QFileDialog::getExistingDirectory(
        window(), tr("添加文件夹…"), QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
    // The dialog runs its own event loop, so the library is checked after it returns. An empty
    // path means the user cancelled.
    if (!folder.isEmpty() && library_) {
        library_->addFolder(folder);
    }
}

// Raising is needed as well as resizing, because both widgets are siblings and the cover could
// otherwise end up on top.
void LibraryView::fitCover() {
    if (cover_) {
        setGeometry(cover_->geometry());
        if (isVisible()) {
            raise();
        }
    }
}

// Only watches: the event goes on to the cover in each case. ChildAdded arrives while the child is
// still being constructed, before it can be recognised as a HudView, so the look at the notes is
// put off to the next turn of the event loop.
bool LibraryView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cover_ &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::Show)) {
        fitCover();
    }
    if (watched == cover_ && event->type() == QEvent::ChildAdded && isVisible()) {
        // A note or an error the player screen shows (a file named on the command line that
        // is not there, say) would stand under this cover: it is shown here instead, once the
        // note is whole.
        QTimer::singleShot(0, this, &LibraryView::takeOverNotes);
    }
    return QWidget::eventFilter(watched, event);
}

void LibraryView::takeOverNotes() {
    if (!cover_ || !isVisible()) {
        return;
    }
    // Looks at the cover's direct children, leaving overlays nested deeper alone. A note already
    // on its way out is skipped, which also keeps one dismissed here from being copied a second
    // time.
    for (HudView* note : cover_->findChildren<HudView*>(QString(), Qt::FindDirectChildrenOnly)) {
        const HudView::Kind kind = note->kind();
        // Progress and loading belong to the item on the screen below, and go with it.
        if ((kind != HudView::Kind::message && kind != HudView::Kind::error) || note->isHiding()) {
            continue;
        }
        // Text and kind are read before the note is dismissed, so nothing depends on it
        // afterwards. The copy is a child of this view, not of the cover, and so sets off no
        // further takeover.
        const QString text = note->text();
        note->dismiss(false);
        auto* shown = new HudView(this, text, kind);
        shown->hideAfter(HudView::displayDuration(kind, text), true);
    }
}

// The order matters: visibility is tested before show, so that a library already on screen is not
// read again, and takeOverNotes comes after show because it does nothing while the view is hidden.
void LibraryView::showLibrary() {
    // Asked for over a paused video: the progress just saved shows too.
    if (!isVisible() && library_ && session_ && !session_->playList().empty()) {
        library_->reload();
    }
    fitCover();
    show();
    raise();
    back_->setVisible(session_ && !session_->playList().empty());
    focusList();
    // Back over a screen that just said something (an item that could not be played): it is
    // said here too, not hidden under the cover.
    takeOverNotes();
}

// The episodes list has a current row once showSeries has chosen one, so the focus normally lands
// on the episode to go on with; otherwise it goes to the series.
void LibraryView::focusList() {
    QWidget* focus = episodes_->currentIndex().isValid() ? episodes_ : series_;
    focus->setFocus();
}

void LibraryView::hideLibrary() {
    // Something must be there to show instead.
    if (session_ && session_->playList().empty()) {
        return;
    }
    // Hidden first, focus second: while the library is visible, the focusChanged handler would
    // send focus given to the cover straight back to the lists.
    hide();
    if (cover_) {
        cover_->setFocus();
    }
}

// With an empty play list hideLibrary declines, so toggling then leaves the library on screen.
void LibraryView::toggle() {
    if (isVisible()) {
        hideLibrary();
    } else {
        showLibrary();
    }
}

void LibraryView::keyPressEvent(QKeyEvent* event) {
    // With nothing to return to, Escape is passed on like any other key.
    if (event->key() == Qt::Key_Escape && session_ && !session_->playList().empty()) {
        hideLibrary();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LibraryView::dragEnterEvent(QDragEnterEvent* event) {
    // Qt delivers the drop only if the drag was accepted on entering; drags without URLs are left
    // unaccepted.
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

// Dropped files are handed to the session and not added to the library; the library goes when the
// session reports its new item.
void LibraryView::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (session_ && !urls.isEmpty()) {
        event->acceptProposedAction();
        session_->openUrls(urls);
    }
}

// Stores a key and a URL because they still mean something after the reset, unlike indexes. A list
// without a current row leaves the earlier value, so the place survives a reset that finds the
// library empty.
void LibraryView::rememberPlace() {
    const QModelIndex series = series_->currentIndex();
    if (series.isValid()) {
        seriesKey_ = series.data(LibraryModel::KeyRole).toString();
    }
    const QModelIndex episode = episodes_->currentIndex();
    if (episode.isValid()) {
        episodeUrl_ = episode.data(LibraryModel::UrlRole).toUrl();
    }
}

void LibraryView::contentReset() {
    LibraryModel* model = library_->model();
    const QModelIndex continueIndex = model->continueIndex();
    continueTitle_->setVisible(continueIndex.isValid());
    continue_->setVisible(continueIndex.isValid());
    // When there is something to continue, its node is row 0 at the top level and the series start
    // at row 1. The series list shares that level, so row 0 is hidden in it. Root and hidden row
    // are lost with each model reset and are set anew here.
    if (continueIndex.isValid()) {
        continue_->setRootIndex(continueIndex);
        series_->setRowHidden(0, true);
    }
    const qsizetype hidden = model->content().hidden.size();
    restore_->setVisible(hidden > 0);
    restore_->setText(tr("恢复移除的 %n 个视频", nullptr, int(hidden)));
    const bool empty = model->content().series.isEmpty();
    splitter_->setVisible(!empty);
    // The hint waits until the library is loaded, so it does not claim an empty library while the
    // content is still being read.
    empty_->setVisible(empty && library_->isLoaded());
    QModelIndex series = model->seriesIndex(seriesKey_);
    // The remembered series is gone or there was none: the first series is taken, row 1 behind a
    // continue-watching node, row 0 without one.
    if (!series.isValid() && !empty) {
        series = model->index(continueIndex.isValid() ? 1 : 0, 0);
    }
    if (series.isValid()) {
        series_->setCurrentIndex(series);
        series_->scrollTo(series);
        // setCurrentIndex reaches showSeries by itself only if the current row changes. The direct
        // call fills the pane in either case, and a second run with the same series gives the same
        // result.
        showSeries(series);
    } else {
        episodes_->setRootIndex(model->index(-1, 0));
        seriesTitle_->clear();
        seriesDetail_->clear();
    }
    updateStatus();
}

// Also called for each move in the series list. An index that is not a series, including the
// invalid one sent when the current row vanishes, leaves the pane as it is.
void LibraryView::showSeries(const QModelIndex& series) {
    if (!series.isValid() || series.data(LibraryModel::KindRole).toInt() != int(LibraryModel::Kind::series)) {
        return;
    }
    LibraryModel* model = library_->model();
    // Set before an episode is made current, since the chosen index is a child of this root.
    episodes_->setRootIndex(series);
    seriesTitle_->setText(series.data().toString());
    seriesTitle_->setToolTip(series.data(Qt::ToolTipRole).toString());
    const QString folder = model->seriesFolder(series.data(LibraryModel::KeyRole).toString());
    seriesDetail_->setText(folder.isEmpty() ? series.data(LibraryModel::DetailRole).toString()
                                            : series.data(LibraryModel::DetailRole).toString() +
                                                  QStringLiteral(" · ") + folder);
    // The episode the user was on, else the first one not watched yet.
    QModelIndex chosen;
    const int rows = model->rowCount(series);
    // Each loop stops at its first hit, and the later steps run only if nothing was chosen. With
    // five episodes, the first two watched and no remembered URL among them, the second loop picks
    // row 2; with all five watched, row 0 is taken below. The remembered URL is refreshed in
    // rememberPlace, not on each move in the list.
    for (int row = 0; row < rows && !chosen.isValid(); ++row) {
        const QModelIndex e = model->index(row, 0, series);
        if (!episodeUrl_.isEmpty() && e.data(LibraryModel::UrlRole).toUrl() == episodeUrl_) {
            chosen = e;
        }
    }
    for (int row = 0; row < rows && !chosen.isValid(); ++row) {
        const QModelIndex e = model->index(row, 0, series);
        if (e.data(LibraryModel::ProgressStateRole).toInt() != int(LibraryEpisode::Progress::watched)) {
            chosen = e;
        }
    }
    if (!chosen.isValid() && rows > 0) {
        chosen = model->index(0, 0, series);
    }
    if (chosen.isValid()) {
        episodes_->setCurrentIndex(chosen);
        episodes_->scrollTo(chosen);
    }
}

// An episode or tile gives its own file, a series the files of its child rows in order. An index
// without a model adds no rows, and a series without episodes gives an empty list.
QList<QUrl> LibraryView::episodeUrls(const QModelIndex& index) const {
    if (index.data(LibraryModel::KindRole).toInt() == int(LibraryModel::Kind::episode)) {
        return {index.data(LibraryModel::UrlRole).toUrl()};
    }
    QList<QUrl> urls;
    const QAbstractItemModel* model = index.model();
    for (int row = 0; model && row < model->rowCount(index); ++row) {
        urls.append(model->index(row, 0, index).data(LibraryModel::UrlRole).toUrl());
    }
    return urls;
}

void LibraryView::showContextMenu(const QModelIndex& index, const QPoint& globalPos) {
    if (!index.isValid() ||
        index.data(LibraryModel::KindRole).toInt() == int(LibraryModel::Kind::continueWatching)) {
        return;
    }
    const bool isEpisode = index.data(LibraryModel::KindRole).toInt() == int(LibraryModel::Kind::episode);
    // The URLs are copied before the menu opens, so marking and removing apply to the files the
    // user clicked on, even if the model changes meanwhile.
    const QList<QUrl> urls = episodeUrls(index);
    if (urls.isEmpty()) {
        return;
    }
    QMenu menu(this);
    const QModelIndex first = isEpisode ? index : library_->model()->index(0, 0, index);
    QPointer<MediaLibrary> library = library_;
    menu.addAction(tr("播放"), this, [library, first] {
        if (library) library->play(first);
    });
    menu.addSeparator();
    const bool watched = isEpisode && index.data(LibraryModel::ProgressStateRole).toInt() ==
                                          int(LibraryEpisode::Progress::watched);
    // Only a watched episode offers to be unmarked. A series has no such state here and offers to
    // mark everything, even if some of it is watched already.
    if (isEpisode && watched) {
        menu.addAction(tr("标记为未看"), this, [library, urls] {
            if (library) library->setWatched(urls, false);
        });
    } else {
        menu.addAction(isEpisode ? tr("标记为已看完") : tr("全部标记为已看完"), this, [library, urls] {
            if (library) library->setWatched(urls, true);
        });
    }
    if (network_) {
        const bool matched = index.data(LibraryModel::MatchedRole).toBool();
        const QString fix = isEpisode ? tr("修正匹配…")
                            : matched ? tr("重新匹配整个系列…")
                                      : tr("重新匹配整个文件夹");
        // Resolved now: the model may be read again while the menu is open.
        const Rematch target = rematchTarget(index);
        menu.addAction(fix, this, [this, target] { openRematch(target); });
    }
    menu.addAction(tr("从媒体库移除"), this, [library, urls] {
        if (library) library->setHidden(urls, true);
    });
    menu.addSeparator();
    // For a series this is the folder of its first episode, even if other episodes lie elsewhere.
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(urls.first().toLocalFile()).absolutePath());
    menu.addAction(tr("打开所在文件夹"), this, [folder] { QDesktopServices::openUrl(folder); });
    // Blocks until the menu closes, which is why it can live on the stack. Its event loop keeps
    // running the application, so the actions test the library again before using it.
    menu.exec(globalPos);
}

RematchDialog* LibraryView::rematch(const QModelIndex& index) {
    return openRematch(rematchTarget(index));
}

// Collects plain copies of the search keyword and the files, so the result stays usable after a
// model reset. An invalid index gives an empty target, which openRematch turns down.
LibraryView::Rematch LibraryView::rematchTarget(const QModelIndex& index) const {
    if (!library_ || !index.isValid()) {
        return {};
    }
    const LibraryModel* model = library_->model();
    const auto kind = LibraryModel::Kind(index.data(LibraryModel::KindRole).toInt());
    QList<EpisodeMapping::FileEntry> files;
    const auto add = [&files](const LibraryEpisode& e) { files.append({e.item.url, e.number, e.special}); };
    QString keyword;
    if (kind == LibraryModel::Kind::episode) {
        if (const LibraryEpisode* e = model->episode(index)) {
            add(*e);
            keyword = e->seriesTitle;
        }
    } else if (kind == LibraryModel::Kind::series) {
        const QString key = index.data(LibraryModel::KeyRole).toString();
        // The title is looked up on its own because the next loop may gather several series, and
        // the keyword should come from the one chosen.
        for (const LibrarySeries& series : model->content().series) {
            if (series.key == key) {
                keyword = series.title;
            }
        }
        for (const LibrarySeries& series : model->content().series) {
            // A matched series is its own files; an unmatched one stands for its folder, all
            // the unmatched files in it (seasons and parts the names told apart included).
            const bool same = index.data(LibraryModel::MatchedRole).toBool()
                                  ? series.key == key
                                  : !series.matched && series.folder == model->seriesFolder(key);
            // For an unmatched folder whose names were split into series of 12 and 2 files,
            // choosing either one yields all 14. A matched series in the same folder is left out.
            if (same) {
                for (const LibraryEpisode& e : series.episodes) {
                    add(e);
                }
            }
        }
    }
    return {keyword, files};
}

// Returns null when there is no network object, no library or no file to match. Otherwise the
// dialog deletes itself on closing, so a caller must not keep the pointer beyond that.
RematchDialog* LibraryView::openRematch(const Rematch& target) {
    if (!network_ || !library_ || target.files.isEmpty()) {
        return nullptr;
    }
    auto* dialog = new RematchDialog(*network_, target.keyword, target.files, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<MediaLibrary> library = library_;
    connect(dialog, &RematchDialog::confirmed, this,
            [library](const QList<EpisodeMapping::Row>& rows, const QString& title, const QString& type) {
                if (library) library->applyMapping(rows, title, type);
            });
    // open returns at once, unlike exec, so the search for the keyword can be started right away
    // and the dialog handed to the caller while it is showing.
    dialog->open();
    dialog->searchPanel()->searchAction();
    return dialog;
}

// The message stays in the status line until the next scan starts.
void LibraryView::showError(const Error& error) {
    lastError_ = error.description();
    updateStatus();
}

// The error comes first, then the running scan, then the count. Before the library is loaded, with
// no scan and no error, the line is empty.
void LibraryView::updateStatus() {
    if (!library_) {
        return;
    }
    QString text;
    if (library_->isScanning()) {
        text = tr("正在扫描媒体库…");
    } else if (library_->isLoaded()) {
        text = tr("%n 个视频", nullptr, library_->model()->content().episodeCount);
    }
    if (!lastError_.isEmpty()) {
        text = lastError_;
    }
    status_->setText(text);
    // The label can be cut off in a narrow window; the tooltip gives the full text.
    status_->setToolTip(text);
    // An empty sheet removes the error colour and lets the grey of the secondary rule apply again.
    status_->setStyleSheet(lastError_.isEmpty() ? QString() : QStringLiteral("color: #ff8a80;"));
}
