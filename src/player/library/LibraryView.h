#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include "library/EpisodeMapping.h"
#include "ui/HudLoadingView.h"

class LibraryItemDelegate;
class LibraryListView;
class MediaLibrary;
class NetworkManager;
class RematchDialog;
class PlaybackSession;
class QLabel;
class QTimer;
class QPushButton;
class QSplitter;
class Error;

// The media library screen. It lies over the player screen (`cover`, beside it in the same
// parent, so that the player's keys stay the player's while the library has the focus) and
// covers it while
// nothing plays: at start, when playback is left (stopped, or the play list came to its end),
// and when the user asks (the 媒体库 item). Choosing an episode plays it through the session
// with the rest of its series, and the screen steps aside; it comes back where it was, the
// same series and episode selected, with the progress just made.
//
// "继续观看" runs along the top, the series below on the left and the chosen series' episodes
// on the right. Arrows move, Left and Right between the lists, Enter plays, typing searches
// the titles; the context menu plays, marks watched or unwatched, removes from the library
// (the files stay) and opens the folder. Videos dropped on it play as they do on the player.
class LibraryView final : public QWidget {
    Q_OBJECT

public:
    // cover must have its parent already: the screen is made a child of it.
    LibraryView(MediaLibrary* library, PlaybackSession* session, QWidget* cover);
    ~LibraryView() override;

    // Shows the screen over the player, or hides it while the session has something to show.
    void showLibrary();
    void hideLibrary();
    void toggle();

    LibraryListView* seriesView() const { return series_; }
    LibraryListView* episodesView() const { return episodes_; }
    LibraryListView* continueView() const { return continue_; }
    QLabel* statusLabel() const { return status_; }
    // The chosen series' title and its kind, count or folder, above its episodes.
    QLabel* seriesHeader() const { return seriesDetail_; }
    // The overlay a slow scan shows while it runs; null otherwise.
    HudLoadingView* scanHud() const { return scanHud_; }
    // How long a scan runs before it shows its overlay: a quick rescan stays quiet.
    static constexpr int kScanHudDelayMs = 400;

    // Asks for a folder to add (the 添加文件夹… button).
    void chooseFolder();
    // Where fixing a match searches; without it the menu offers no fixing.
    void setNetwork(NetworkManager* network) { network_ = network; }
    // Opens the dialog that fixes the match of the episode, or of every file of the series
    // (an unmatched one: of its folder). Null when there is nothing to fix or no network.
    RematchDialog* rematch(const QModelIndex& index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void build();
    void contentReset();
    void rememberPlace();
    void showSeries(const QModelIndex& series);
    void showContextMenu(const QModelIndex& index, const QPoint& globalPos);
    void showError(const Error& error);
    void updateStatus();
    void scanningChanged(bool scanning);
    void fitCover();
    // Shows over the library the notes and errors just given to the player screen below it.
    void takeOverNotes();
    void focusList();
    QList<QUrl> episodeUrls(const QModelIndex& index) const;
    struct Rematch {
        QString keyword;
        QList<EpisodeMapping::FileEntry> files;
    };
    Rematch rematchTarget(const QModelIndex& index) const;
    RematchDialog* openRematch(const Rematch& target);

    QPointer<MediaLibrary> library_;
    QPointer<PlaybackSession> session_;
    QPointer<QWidget> cover_;
    NetworkManager* network_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* continueTitle_ = nullptr;
    QLabel* seriesTitle_ = nullptr;
    QLabel* seriesDetail_ = nullptr;
    QLabel* empty_ = nullptr;
    QPushButton* addFolder_ = nullptr;
    QPushButton* rescan_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* restore_ = nullptr;
    QSplitter* splitter_ = nullptr;
    LibraryListView* continue_ = nullptr;
    LibraryListView* series_ = nullptr;
    LibraryListView* episodes_ = nullptr;
    // Where the user was, kept across a new scan's content.
    QString seriesKey_;
    QUrl episodeUrl_;
    QString lastError_;
    QTimer* scanHudDelay_ = nullptr;
    QPointer<HudLoadingView> scanHud_;
};
