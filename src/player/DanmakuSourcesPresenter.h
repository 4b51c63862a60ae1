#pragma once

#include <QObject>
#include <QPointer>

class DanmakuSourcesViewController;
class MatchsViewController;
class PlaybackSession;
class PlayerViewController;

// The "弹幕来源" panel of the player screen and what it opens: the match window to add an
// episode ("添加弹幕源"), the file dialog, the address prompt; and the question whether the
// next episode takes the offsets of the one before, asked when the session offers them.
class DanmakuSourcesPresenter final : public QObject {
    Q_OBJECT

public:
    DanmakuSourcesPresenter(PlayerViewController* screen, PlaybackSession* session);

    // Presents the panel over the screen at anchor (the danmaku settings button).
    void present(QWidget* anchor);
    DanmakuSourcesViewController* panel() const;
    // Opens the match window for the playing item; the episode chosen there is added.
    void searchForSource();
    // Asks for an http(s) address and adds the file there.
    void askAddress();
    // An episode chosen in the match window: true when the window was opened to add a source
    // (and the episode was added), false when it is the item's own match.
    bool takeChoice(MatchsViewController* panel, qint64 episodeId);
    // The match window was opened for the item's own match: a choice there is no source.
    void forgetSearch() { searching_ = false; }
    bool isSearching() const { return searching_; }

signals:
    // The question about the episode before was shown.
    void offerShown(const QString& question);

private:
    void showOffer(const QString& question);

    QPointer<PlayerViewController> screen_;
    QPointer<PlaybackSession> session_;
    QPointer<DanmakuSourcesViewController> panel_;
    bool searching_ = false;
};
