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

MatchsViewController::MatchsViewController(FileRef file, QWidget* parent)
    : ViewController(parent), file_(std::move(file)) {
    // Known before the view loads, so that a window can take it before showing the panel.
    setTitle(tr("弹幕匹配结果"));
}

MatchsViewController::MatchsViewController(FileRef file, const MatchCollection& collection, QWidget* parent)
    : ViewController(parent),
      file_(std::move(file)),
      dataSource_(MatchRows::fromMatchCollection(collection)),
      dataFromInit_(true) {
    setTitle(tr("弹幕匹配结果"));
}

MatchsViewController::MatchsViewController(FileRef file, const QList<Match>& matches, bool isMatched,
                                           QWidget* parent)
    : MatchsViewController(std::move(file), MatchCollection{isMatched, matches}, parent) {}

MatchsViewController::~MatchsViewController() {
    closeSearchWindow();
}

QSize MatchsViewController::sizeHint() const {
    return {420, 360};
}

MatchOutlineView* MatchsViewController::outlineView() {
    loadViewIfNeeded();
    return outlineView_;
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
    layout->addWidget(list, 1);

    // The context menu's commands as buttons too, so that they can be found without it.
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("matchButtonBar"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 8, 0, 8);
    barLayout->setSpacing(6);
    barLayout->addStretch(1);
    buttonBar_ = bar;
    layout->addWidget(bar);
}

void MatchsViewController::viewDidLoad() {
    setWindowTitle(title());
    connect(outlineView_, &QAbstractItemView::doubleClicked, this, &MatchsViewController::doubleAction);
    connect(outlineView_, &MatchOutlineView::returnPressed, this, &MatchsViewController::doubleAction);

    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto addMenuItem = [this](const QString& text, void (MatchsViewController::*slot)()) {
        auto* action = new QAction(text, this);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
        auto* button = new QPushButton(text, buttonBar_);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        buttonBar_->layout()->addWidget(button);
    };
    addMenuItem(tr("刷新"), &MatchsViewController::startRequestData);
    addMenuItem(tr("搜索更多弹幕"), &MatchsViewController::searchAction);
    addMenuItem(tr("直接播放"), &MatchsViewController::playNow);

    if (dataFromInit_) {
        reloadData();
    } else {
        startRequestData();
    }
}

void MatchsViewController::reloadData() {
    outlineView()->reloadData(dataSource_);
    outlineView()->expandAll();
}

void MatchsViewController::startRequestData() {
    loadViewIfNeeded();
    if (!file_) {
        return;
    }
    QPointer<HudLoadingView> loading = showLoading(view(), QString());
    QPointer<MatchsViewController> self(this);
    NetworkManager::shared().matchWithFile(
        *file_, MatchMode::hashAndFileName, [](double) {},
        [self, loading](const std::optional<MatchCollection>& result, const std::optional<Error>& error) {
            if (!self) {
                return;
            }
            if (result) {
                self->dataSource_ = MatchRows::fromMatchCollection(*result);
                self->reloadData();
            }
            if (error) {
                // A refusal that still carries a collection is shown too, so that an empty
                // list never passes for a search that found nothing.
                showError(self->view(), *error);
            }
            if (loading) {
                loading->dismiss(true);
            }
        });
}

void MatchsViewController::doubleAction() {
    const MatchItemRef item = outlineView()->selectedItem();
    if (!item || !item->episodeId()) {
        return;
    }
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
    closeSearchWindow();

    auto* search = new SearchViewController();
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
    QPointer<MatchsViewController> self(this);
    QPointer<WindowController> guard(controller);
    controller->windowWillCloseCallBack = [self, guard] {
        if (self && self->searchWindowController_ == guard) {
            self->searchWindowController_ = nullptr;
        }
        if (guard) {
            guard->deleteLater();
        }
    };
    controller->setWindowTitle(search->title());
    controller->setFloating(true);
    controller->showCentered(window());
}

void MatchsViewController::closeSearchWindow() {
    if (QPointer<WindowController> controller = searchWindowController_) {
        searchWindowController_ = nullptr;
        controller->windowWillCloseCallBack = nullptr;
        controller->close();
        if (controller) {
            controller->deleteLater();
        }
    }
}

void MatchsViewController::didSelectEpisode(SearchViewController*, qint64 episodeId) {
    if (MatchsViewControllerDelegate* delegate = delegate_.get()) {
        delegate->didSelectEpisode(this, episodeId);
    }
}
