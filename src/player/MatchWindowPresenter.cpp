/*
 * Keeps a floating window around a match panel for the player screen. show() closes the window
 * before it, builds the panel and hands it to a new controller; controller_ points at the current
 * window until close() or the window's own closing clears it.
 */
#include "player/MatchWindowPresenter.h"

#include <QWidget>

#include "match/MatchsViewController.h"
#include "ui/WindowController.h"

MatchWindowPresenter::MatchWindowPresenter(QWidget* owner, NetworkManager& network)
    : QObject(owner), owner_(owner), network_(network) {}

MatchWindowPresenter::~MatchWindowPresenter() {
    close();
}

std::optional<Match> MatchWindowPresenter::choiceFor(const MatchsViewController& panel, qint64 episodeId) {
    return panel.choiceFor(episodeId);
}

void MatchWindowPresenter::close() {
    if (QPointer<WindowController> controller = controller_) {
        controller_ = nullptr;
        // With its callback gone, closing the controller cannot come back into this object, and
        // the deletion is scheduled here alone.
        controller->windowWillCloseCallBack = nullptr;
        controller->close();
        controller->deleteLater();
    }
}

void MatchWindowPresenter::show(bool isMatched, const std::optional<QList<Match>>& matches,
                                const FileRef& file, MatchsViewControllerDelegate* delegate) {
    close();
    if (!file || !owner_) {
        return;
    }
    MatchsViewController* panel = matches ? new MatchsViewController(network_, file, *matches, isMatched)
                                          : new MatchsViewController(network_, file);
    panel->setDelegate(delegate);
    auto* controller = new WindowController(owner_);
    controller_ = controller;
    controller->setContentViewController(panel);
    controller->setWindowTitle(panel->title());
    controller->setFloating(true);
    // The callback may run after either object is gone, so it holds guarded pointers.
    QPointer<MatchWindowPresenter> self(this);
    QPointer<WindowController> guard(controller);
    controller->windowWillCloseCallBack = [self, guard] {
        // A late callback of an older window must not clear the pointer to its successor.
        if (self && self->controller_ == guard) {
            self->controller_ = nullptr;
        }
        if (guard) {
            guard->deleteLater();
        }
    };
    controller->showCentered(owner_->window());
    emit shown();
}
