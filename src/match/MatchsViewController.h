#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "files/File.h"
#include "match/MatchItem.h"
#include "match/MatchsViewControllerDelegate.h"
#include "match/SearchViewControllerDelegate.h"
#include "network/Match.h"
#include "ui/ViewController.h"
#include "ui/WeakDelegate.h"
#include "ui/WindowController.h"

class Error;
class ListMessageView;
class MatchOutlineView;
class NetworkManager;
class QAction;
class QPushButton;
struct MatchCollection;

// The match results panel: the service's candidate episodes for a file, grouped under
// their anime, all shown open. A click selects an episode; Return, "选择" or a double-click
// chooses it. The context menu (and the buttons below the list) fetch the match again, open
// the episode search or play the file without the service's danmaku. An empty answer or a
// failure that leaves nothing to list is said in words in the list's place.
// Its title is "弹幕匹配结果", which the window that shows it takes as its own. The view is
// built on first use (or when the panel is first shown); building it starts the match
// request unless the rows were given.
class MatchsViewController : public ViewController, public SearchViewControllerDelegate {
    Q_OBJECT
public:
    // The panel runs its own match request for the file when its view loads.
    MatchsViewController(NetworkManager& network, FileRef file, QWidget* parent = nullptr);
    // The rows come from the collection at once; the service is asked only on "刷新".
    MatchsViewController(NetworkManager& network, FileRef file, const MatchCollection& collection,
                         QWidget* parent = nullptr);
    // The same with the collection's two members; isMatched plays no part in the rows.
    MatchsViewController(NetworkManager& network, FileRef file, const QList<Match>& matches, bool isMatched,
                         QWidget* parent = nullptr);
    ~MatchsViewController() override;

    MatchsViewControllerDelegate* delegate() const { return delegate_.get(); }
    // Held weakly.
    void setDelegate(MatchsViewControllerDelegate* delegate) { delegate_.reset(delegate); }

    const FileRef& file() const { return file_; }
    const MatchItemList& dataSource() const { return dataSource_; }
    bool dataFromInit() const { return dataFromInit_; }
    MatchOutlineView* outlineView();
    // The list, or what is said in its place.
    ListMessageView* messageView();
    // "选择": enabled while an episode is selected.
    QPushButton* chooseButton();
    // The episode chosen with its titles, from the list or from the episode search.
    std::optional<Match> choiceFor(qint64 episodeId) const;
    // The open search window, if any.
    WindowController* searchWindowController() const { return searchWindowController_; }
    // "刷新", "搜索更多弹幕" and "直接播放", the panel's context menu in that order.
    QList<QAction*> contextMenuActions() const;
    // The same commands as buttons below the list.
    QWidget* buttonBar() const { return buttonBar_; }

    QSize sizeHint() const override;

    void didSelectEpisode(SearchViewController* panel, qint64 episodeId) override;

public slots:
    // Chooses the selected episode; anime rows and no selection do nothing.
    void doubleAction();
    // Fetches the match again.
    void startRequestData();
    // Opens the episode search window, closing one that is open.
    void searchAction();
    // Plays the file without the service's danmaku.
    void playNow();

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void reloadData();
    void closeSearchWindow();
    void showFailure(const Error& error);
    void updateChooseButton();

    QPointer<MatchOutlineView> outlineView_;
    QPointer<QWidget> buttonBar_;
    QPointer<ListMessageView> messageView_;
    QPointer<QPushButton> chooseButton_;
    NetworkManager& network_;
    WeakDelegate<MatchsViewControllerDelegate> delegate_;
    QPointer<WindowController> searchWindowController_;
    FileRef file_;
    MatchItemList dataSource_;
    bool dataFromInit_ = false;
    // The episode last chosen in the episode search, whose rows go with its window.
    std::optional<Match> searchChoice_;
};
