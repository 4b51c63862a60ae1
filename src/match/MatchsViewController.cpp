/*
 * Lets the user pick the episode that belongs to a file, from the service's matches or through a
 * separate search window. Rows come either from the constructor or from a network request made
 * once the view loads, and dataSource_ holds them for display and for later lookups of titles. A
 * choice in the list and one in the search window both end in the same delegate call with an
 * episode id. Answers and window callbacks can arrive after the panel has gone, so they hold
 * guarded pointers and check them first.
 */
#include "match/MatchsViewController.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "files/ReleaseName.h"
#include "match/MatchOutlineView.h"
#include "match/MatchRows.h"
#include "match/SearchViewController.h"
#include "network/NetworkManager.h"
#include "ui/Hud.h"
#include "ui/ListMessageView.h"

MatchsViewController::MatchsViewController(NetworkManager& network, FileRef file, QWidget* parent)
    : ViewController(parent), network_(network), file_(std::move(file)) {
    // Known before the view loads, so that a window can take it before showing the panel.
    setTitle(tr("弹幕匹配结果"));
}

MatchsViewController::MatchsViewController(NetworkManager& network, FileRef file,
                                           const MatchCollection& collection, QWidget* parent)
    : ViewController(parent),
      network_(network),
      file_(std::move(file)),
      dataSource_(MatchRows::fromMatchCollection(collection)),
      dataFromInit_(true) {
    setTitle(tr("弹幕匹配结果"));
}

MatchsViewController::MatchsViewController(NetworkManager& network, FileRef file, const QList<Match>& matches,
                                           bool isMatched, QWidget* parent)
    : MatchsViewController(network, std::move(file), MatchCollection{isMatched, matches}, parent) {}

MatchsViewController::~MatchsViewController() {
    // Done while the members still exist, since closing the window touches
    // searchWindowController_.
    closeSearchWindow();
}

QSize MatchsViewController::sizeHint() const {
    return {480, 400};
}

MatchOutlineView* MatchsViewController::outlineView() {
    // The widget pointers are set in loadView(), so each of these accessors loads the view before
    // returning one.
    loadViewIfNeeded();
    return outlineView_;
}

ListMessageView* MatchsViewController::messageView() {
    loadViewIfNeeded();
    return messageView_;
}

QPushButton* MatchsViewController::chooseButton() {
    loadViewIfNeeded();
    return chooseButton_;
}

std::optional<Match> MatchsViewController::choiceFor(qint64 episodeId) const {
    // The panel's own rows come first; the remembered search choice serves ids that they don't
    // contain, and only when it is the very episode asked for.
    if (std::optional<Match> choice = MatchRows::choiceIn(dataSource_, episodeId)) {
        return choice;
    }
    if (searchChoice_ && searchChoice_->episodeId == episodeId) {
        return searchChoice_;
    }
    return std::nullopt;
}

QList<QAction*> MatchsViewController::contextMenuActions() const {
    return actions();
}

void MatchsViewController::loadView() {
    setPreferredContentSize(sizeHint());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->setSpacing(0);
    auto* list = new MatchOutlineView(this);
    // The list leaves its context menu to the panel.
    list->setContextMenuPolicy(Qt::NoContextMenu);
    outlineView_ = list;
    messageView_ = new ListMessageView(list, this);
    layout->addWidget(messageView_, 1);

    // The context menu's commands as buttons too, so that they can be found without it.
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("matchButtonBar"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 8, 0, 8);
    barLayout->setSpacing(6);
    buttonBar_ = bar;
    layout->addWidget(bar);
}

void MatchsViewController::viewDidLoad() {
    setWindowTitle(title());
    // Double click, Return and the choose button all lead to doubleAction(), so the rules for a
    // valid choice stand in one place.
    connect(outlineView_, &QAbstractItemView::doubleClicked, this, &MatchsViewController::doubleAction);
    connect(outlineView_, &MatchOutlineView::returnPressed, this, &MatchsViewController::doubleAction);
    connect(outlineView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MatchsViewController::updateChooseButton);

    setContextMenuPolicy(Qt::ActionsContextMenu);
    // Each command is one action with a button that triggers it, so the menu entry and the button
    // run the slot through the same path.
    auto addMenuItem = [this](const QString& text, void (MatchsViewController::*slot)()) {
        auto* action = new QAction(text, this);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
        auto* button = new QPushButton(text, buttonBar_);
        // Keeps these buttons from taking over Return in a dialog, where the choose button is the
        // default.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        buttonBar_->layout()->addWidget(button);
    };
    addMenuItem(tr("刷新"), &MatchsViewController::startRequestData);
    addMenuItem(tr("搜索更多弹幕"), &MatchsViewController::searchAction);
    addMenuItem(tr("直接播放"), &MatchsViewController::playNow);
    // The cast is needed because addStretch() belongs to box layouts, not to QLayout. The stretch
    // pushes the choose button to the far end.
    static_cast<QHBoxLayout*>(buttonBar_->layout())->addStretch(1);
    auto* choose = new QPushButton(tr("选择"), buttonBar_);
    choose->setAutoDefault(false);
    choose->setDefault(true);
    connect(choose, &QPushButton::clicked, this, &MatchsViewController::doubleAction);
    buttonBar_->layout()->addWidget(choose);
    chooseButton_ = choose;
    // Nothing is selected yet, so this starts the button disabled.
    updateChooseButton();

    if (dataFromInit_) {
        reloadData();
    } else {
        startRequestData();
    }
}

void MatchsViewController::reloadData() {
    outlineView()->reloadData(dataSource_);
    // A model reset forgets which rows were open, so they are opened again after each reload.
    outlineView()->expandAll();
    if (dataSource_.isEmpty()) {
        messageView_->showMessage(tr("没有找到匹配的剧集"),
                                  tr("可以点“搜索更多弹幕”换一个标题搜索，或者点“直接播放”先看视频。"));
    } else {
        messageView_->showList();
    }
    // A reset clears the selection without sending selectionChanged, so the button would otherwise
    // keep its old state.
    updateChooseButton();
}

void MatchsViewController::showFailure(const Error& error) {
    if (dataSource_.isEmpty()) {
        // With no rows the failure takes the whole list area, and an older note would only repeat
        // or contradict it.
        messageView_->setNote(QString());
        messageView_->showMessage(tr("没有拿到匹配结果"), error.description());
    } else {
        // The rows stay: they are still worth choosing from.
        messageView_->setNote(tr("刷新失败：%1").arg(error.description()));
    }
}

void MatchsViewController::updateChooseButton() {
    // Both widgets are needed, and neither exists before the view has loaded.
    if (!chooseButton_ || !outlineView_) {
        return;
    }
    const MatchItemRef item = outlineView_->selectedItem();
    // An anime row can be selected but carries no episode id, so it leaves the button disabled.
    chooseButton_->setEnabled(item && item->episodeId());
}

void MatchsViewController::startRequestData() {
    loadViewIfNeeded();
    if (!file_) {
        // Without a file there is nothing to match, and the rows stay as they are.
        return;
    }
    QPointer<HudLoadingView> loading = showLoading(view(), QString());
    // The panel may be closed while the request runs; the guarded pointer then turns null and the
    // answer is dropped.
    QPointer<MatchsViewController> self(this);
    network_.matchWithFile(
        *file_, MatchMode::hashAndFileName, [](double) {},
        [self, loading](const Response<MatchCollection>& answer) {
            if (!self) {
                return;
            }
            const auto& [result, error] = answer;
            // The result is taken before the error is looked at, because showFailure() chooses
            // between a full message and a note by whether dataSource_ is empty. With neither part
            // set, the old rows remain and only the note is cleared.
            if (result) {
                self->dataSource_ = MatchRows::fromMatchCollection(*result);
                self->reloadData();
            }
            if (error) {
                // A refusal that still carries a collection is said too, so that an empty
                // list never passes for a search that found nothing.
                self->showFailure(*error);
            } else {
                self->messageView_->setNote(QString());
            }
            // The loading view may have gone before the answer came.
            if (loading) {
                loading->dismiss(true);
            }
        });
}

void MatchsViewController::doubleAction() {
    const MatchItemRef item = outlineView()->selectedItem();
    // The button is disabled for such rows, but a double click on an anime row still arrives here.
    if (!item || !item->episodeId()) {
        return;
    }
    // The delegate may be unset or already gone, in which case the choice has no effect.
    if (MatchsViewControllerDelegate* delegate = delegate_.get()) {
        delegate->didSelectEpisode(this, *item->episodeId());
    }
}

void MatchsViewController::playNow() {
    if (MatchsViewControllerDelegate* delegate = delegate_.get()) {
        delegate->didSelectPlayNow(this);
    }
}

void MatchsViewController::searchAction() {
    // At most one search window is open per panel, so an earlier one is closed first.
    closeSearchWindow();

    auto* search = new SearchViewController(network_);
    search->setDelegate(this);
    // Most files are named after their show: a search can start from that name.
    if (file_) {
        search->setInitialKeyword(ReleaseName::parse(file_->url().fileName()).animeName);
    }
    // A child of the panel, so that the panel takes the window along when it goes.
    auto* controller = new WindowController(this);
    controller->setReleasedWhenClosed(true);
    controller->setContentViewController(search);
    searchWindowController_ = controller;
    // The callback is stored in the controller and may run when either object is gone, so it holds
    // both weakly.
    QPointer<MatchsViewController> self(this);
    QPointer<WindowController> guard(controller);
    controller->windowWillCloseCallBack = [self, guard] {
        // The member is cleared only if it still names this window; a newer search window must not
        // be forgotten because an older one closes.
        if (self && self->searchWindowController_ == guard) {
            self->searchWindowController_ = nullptr;
        }
        if (guard) {
            // Deleted later rather than at once, because this callback runs inside the
            // controller's own closing.
            guard->deleteLater();
        }
    };
    controller->setWindowTitle(search->title());
    controller->setFloating(true);
    controller->showCentered(window());
}

void MatchsViewController::closeSearchWindow() {
    // A guarded local copy survives the reset of the member and shows whether close() has already
    // destroyed the controller.
    if (QPointer<WindowController> controller = searchWindowController_) {
        searchWindowController_ = nullptr;
        // Removed before closing, so the callback doesn't repeat the cleanup done here.
        controller->windowWillCloseCallBack = nullptr;
        controller->close();
        if (controller) {
            controller->deleteLater();
        }
    }
}

void MatchsViewController::didSelectEpisode(SearchViewController* panel, qint64 episodeId) {
    // The search's rows leave with its window: the titles are kept for whoever asks.
    searchChoice_ = panel ? MatchRows::choiceIn(panel->dataSource(), episodeId) : std::nullopt;
    if (MatchsViewControllerDelegate* delegate = delegate_.get()) {
        delegate->didSelectEpisode(this, episodeId);
    }
}
