#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

#include "match/MatchItem.h"
#include "match/SearchViewControllerDelegate.h"
#include "network/Response.h"
#include "network/Search.h"
#include "ui/ViewController.h"
#include "ui/WeakDelegate.h"

class Error;
class ListMessageView;
class MatchOutlineView;
class NetworkManager;
class QLineEdit;
class QPushButton;

// The episode search panel: a keyword searched on Return, the anime found with their
// episodes (all shown open) in the answer's order. A click selects an episode; Return in the
// list, "选择" or a double-click hands its id to the delegate. Nothing found, or a failure
// with nothing to list, is said in words in the list's place. Its title is "搜索结果"; the
// view is built on first use (or when the panel is first shown).
class SearchViewController : public ViewController {
    Q_OBJECT
public:
    explicit SearchViewController(NetworkManager& network, QWidget* parent = nullptr);
    ~SearchViewController() override;

    SearchViewControllerDelegate* delegate() const { return delegate_.get(); }
    // Held weakly.
    void setDelegate(SearchViewControllerDelegate* delegate) { delegate_.reset(delegate); }

    QLineEdit* searchField();
    // The text the search field starts with, all of it selected so that typing replaces it;
    // set before the view loads (a loaded view keeps its field as it is).
    void setInitialKeyword(const QString& keyword) { initialKeyword_ = keyword; }
    MatchOutlineView* outlineView();
    // The list, or what is said in its place.
    ListMessageView* messageView();
    // "选择": enabled while an episode is selected.
    QPushButton* chooseButton();
    const MatchItemList& dataSource() const { return dataSource_; }
    // The anime of the last answer that lists the episode, with all its episodes (for matching
    // a whole folder to it); absent for an episode no answer listed.
    std::optional<SearchCollection> animeOf(qint64 episodeId) const;

    QSize sizeHint() const override;

public slots:
    // Searches the field's text; an empty text sends nothing and keeps the list.
    void searchAction();
    // Hands the selected episode to the delegate; anime rows and no selection do nothing.
    void doubleAction();

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void handleAnswer(const Response<SearchResult>& answer);
    void updateChooseButton();

    QPointer<QLineEdit> searchField_;
    QString initialKeyword_;
    QPointer<MatchOutlineView> outlineView_;
    QPointer<ListMessageView> messageView_;
    QPointer<QPushButton> chooseButton_;
    NetworkManager& network_;
    WeakDelegate<SearchViewControllerDelegate> delegate_;
    MatchItemList dataSource_;
    std::optional<SearchResult> lastResult_;
};
