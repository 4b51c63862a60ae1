#include "match/SearchViewController.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "match/MatchOutlineView.h"
#include "match/MatchRows.h"
#include "network/NetworkManager.h"
#include "ui/Hud.h"

SearchViewController::SearchViewController(QWidget* parent) : ViewController(parent) {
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

void SearchViewController::loadView() {
    setPreferredContentSize(sizeHint());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);

    auto* field = new QLineEdit(this);
    field->setPlaceholderText(tr("输入动画名称，按回车搜索"));
    field->setClearButtonEnabled(true);
    field->setText(initialKeyword_);
    field->selectAll();
    searchField_ = field;
    layout->addWidget(field);

    auto* list = new MatchOutlineView(this);
    outlineView_ = list;
    layout->addWidget(list, 1);
}

void SearchViewController::viewDidLoad() {
    if (window() != this) {
        window()->setWindowTitle(title());
    }
    connect(outlineView_, &QAbstractItemView::doubleClicked, this, &SearchViewController::doubleAction);
    connect(outlineView_, &MatchOutlineView::returnPressed, this, &SearchViewController::doubleAction);
    connect(searchField_, &QLineEdit::returnPressed, this, &SearchViewController::searchAction);
}

void SearchViewController::searchAction() {
    const QString keyword = searchField()->text();
    if (keyword.isEmpty()) {
        return;
    }
    QPointer<SearchViewController> self(this);
    NetworkManager::shared().searchWithKeyword(
        keyword, [self](const std::optional<SearchResult>& result, const std::optional<Error>& error) {
            if (!self) {
                return;
            }
            QMetaObject::invokeMethod(
                self.data(),
                [self, result, error] {
                    if (self) {
                        self->handleAnswer(result, error);
                    }
                },
                Qt::QueuedConnection);
        });
}

void SearchViewController::handleAnswer(const std::optional<SearchResult>& result,
                                        const std::optional<Error>& error) {
    if (error) {
        // The previous results stay: a refused search is no reason to lose them.
        showError(view(), *error);
        return;
    }
    dataSource_ = result ? MatchRows::fromSearchResult(*result) : MatchItemList();
    outlineView()->reloadData(dataSource_);
    // A single anime is opened at once; longer lists stay compact.
    if (dataSource_.size() == 1) {
        outlineView()->expandAll();
    }
}

void SearchViewController::doubleAction() {
    const MatchItemRef item = outlineView()->selectedItem();
    if (!item || !item->episodeId()) {
        return;
    }
    if (SearchViewControllerDelegate* delegate = delegate_.get()) {
        delegate->didSelectEpisode(this, *item->episodeId());
    }
}
