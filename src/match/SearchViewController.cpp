/*
 * Searches the service for a typed title and lets the user choose one episode from the answer.
 * loadView() builds the widgets and viewDidLoad() connects them: Return in the field leads to
 * searchAction(), while a double-click, Return in the list and the button all lead to
 * doubleAction(). handleAnswer() turns an answer into rows and keeps the answer itself for
 * animeOf(). The choice leaves through the delegate as a bare episode id, whose anime animeOf()
 * can then look up.
 */
#include "match/SearchViewController.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "match/MatchOutlineView.h"
#include "match/MatchRows.h"
#include "network/NetworkManager.h"
#include "support/Deliver.h"
#include "ui/ListMessageView.h"

SearchViewController::SearchViewController(NetworkManager& network, QWidget* parent)
    : ViewController(parent), network_(network) {
    // Known before the view loads, so that a window can take it before showing the panel.
    setTitle(tr("搜索结果"));
}

SearchViewController::~SearchViewController() = default;

QSize SearchViewController::sizeHint() const {
    return {420, 480};
}

QLineEdit* SearchViewController::searchField() {
    loadViewIfNeeded();
    return searchField_;
}

MatchOutlineView* SearchViewController::outlineView() {
    loadViewIfNeeded();
    return outlineView_;
}

ListMessageView* SearchViewController::messageView() {
    loadViewIfNeeded();
    return messageView_;
}

QPushButton* SearchViewController::chooseButton() {
    loadViewIfNeeded();
    return chooseButton_;
}

void SearchViewController::loadView() {
    setPreferredContentSize(sizeHint());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);

    auto* field = new QLineEdit(this);
    field->setPlaceholderText(tr("输入动画名称，按回车搜索"));
    field->setClearButtonEnabled(true);
    field->setText(initialKeyword_);
    // A preset keyword is selected whole, so typing replaces it; no search starts until Return is
    // pressed.
    field->selectAll();
    searchField_ = field;
    layout->addWidget(field);

    auto* list = new MatchOutlineView(this);
    outlineView_ = list;
    // The message view is given the list and takes its place in the layout, so a message can stand
    // where the rows would be.
    messageView_ = new ListMessageView(list, this);
    layout->addWidget(messageView_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    auto* choose = new QPushButton(tr("选择"), this);
    choose->setAutoDefault(false);
    choose->setDefault(true);
    chooseButton_ = choose;
    buttons->addWidget(choose);
    layout->addLayout(buttons);
}

void SearchViewController::viewDidLoad() {
    // window() is the panel itself when it has no parent window; only a surrounding window is
    // given the title here.
    if (window() != this) {
        window()->setWindowTitle(title());
    }
    connect(outlineView_, &QAbstractItemView::doubleClicked, this, &SearchViewController::doubleAction);
    connect(outlineView_, &MatchOutlineView::returnPressed, this, &SearchViewController::doubleAction);
    connect(searchField_, &QLineEdit::returnPressed, this, &SearchViewController::searchAction);
    connect(chooseButton_, &QPushButton::clicked, this, &SearchViewController::doubleAction);
    // This holds for the selection model the list has now; calling setModel() on the list would
    // bring a new one and need a new connection.
    connect(outlineView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SearchViewController::updateChooseButton);
    updateChooseButton();
}

void SearchViewController::updateChooseButton() {
    const MatchItemRef item = outlineView_ ? outlineView_->selectedItem() : nullptr;
    // An anime row has no episode id, so selecting one leaves the button disabled, as does no
    // selection.
    chooseButton_->setEnabled(item && item->episodeId());
}

void SearchViewController::searchAction() {
    const QString keyword = searchField()->text();
    if (keyword.isEmpty()) {
        return;
    }
    network_.searchWithKeyword(
        keyword, deliverTo(this, [this](const Response<SearchResult>& answer) { handleAnswer(answer); }));
}

void SearchViewController::handleAnswer(const Response<SearchResult>& answer) {
    const auto& [result, error] = answer;
    if (error) {
        // The previous results stay: a refused search is no reason to lose them.
        if (dataSource_.isEmpty()) {
            // With no rows the failure is told in full in the list's place, and the note is
            // cleared so that it isn't said twice.
            messageView_->setNote(QString());
            messageView_->showMessage(tr("搜索失败"), error->description());
        } else {
            messageView_->setNote(tr("搜索失败：%1").arg(error->description()));
        }
        return;
    }
    // A note left by an earlier failed search goes as soon as an answer arrives.
    messageView_->setNote(QString());
    lastResult_ = result;
    // An answer with neither error nor result counts as one with no hits.
    dataSource_ = result ? MatchRows::fromSearchResult(*result) : MatchItemList();
    outlineView()->reloadData(dataSource_);
    // Every episode in sight: one click picks it, with no anime row to open first.
    outlineView()->expandAll();
    if (dataSource_.isEmpty()) {
        messageView_->showMessage(tr("没有找到匹配的剧集"),
                                  tr("换一个标题试试：正式名称、简称、原名或其中的几个字。"));
    } else {
        messageView_->showList();
    }
    // Replacing the rows resets the model, which drops the selection without a selectionChanged
    // signal, so the button has to be brought up to date here.
    updateChooseButton();
}

// Looks through the last successful answer, which a failed search leaves in place along with its
// rows. Returns a copy of the whole anime with all its episodes, or nothing before the first
// answer or for an id not in it.
std::optional<SearchCollection> SearchViewController::animeOf(qint64 episodeId) const {
    if (lastResult_) {
        for (const SearchCollection& anime : lastResult_->collection) {
            for (const Search& episode : anime.collection) {
                if (episode.id == episodeId) {
                    return anime;
                }
            }
        }
    }
    return std::nullopt;
}

void SearchViewController::doubleAction() {
    const MatchItemRef item = outlineView()->selectedItem();
    // Double-clicks arrive for anime rows too; they choose nothing.
    if (!item || !item->episodeId()) {
        return;
    }
    // The call comes last, so a delegate that closes the panel in reply leaves no later use of its
    // members.
    if (SearchViewControllerDelegate* delegate = delegate_.get()) {
        delegate->didSelectEpisode(this, *item->episodeId());
    }
}
