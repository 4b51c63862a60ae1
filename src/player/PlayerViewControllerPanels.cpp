// The player screen's panels: the popovers it presents from its bar, the match window it opens
// on request, and what a change in the settings panels does to the playing video.
#include <algorithm>

#include "media/MediaPlayer.h"
#include "player/DanmakuLayer.h"
#include "player/DanmakuSourcesPresenter.h"
#include "player/PlayerViewController.h"
#include "player/playlist/PlayerListViewController.h"
#include "player/settings/DanmakuSettingViewController.h"
#include "player/settings/MediaSettingViewController.h"
#include "player/ui/PlayerUIBottomView.h"
#include "player/ui/PlayerUIView.h"
#include "ui/BaseView.h"

void PlayerViewController::dismissPresentedPanels() {
    for (ViewController* panel : presentedViewControllers()) {
        dismissViewController(panel);
    }
}

void PlayerViewController::searchDanmakuForCurrentFile() {
    dismissPresentedPanels();
    session_->rematch();
}

void PlayerViewController::presentPanel(ViewController* panel, QWidget* button) {
    if (!panel) {
        return;
    }
    presentAsPopover(panel, button ? button : this, QRect(), Qt::TopEdge, [this] { return panelArea(); });
}

QRect PlayerViewController::panelArea() {
    // Above the bottom bar (its slider included), away from the other edges; asked again after
    // every resize, so an open panel keeps to it.
    const QRect bar = uiView()->bottomViewFrame().translated(uiView()->pos());
    QRect area = rect().marginsRemoved(QMargins(kPopoverMargin, kPopoverMargin, kPopoverMargin, 0));
    area.setBottom(bar.top() - kPopoverGap - 1);
    return area;
}

QSize PlayerViewController::minimumSizeHint() const {
    // Room for the bar's controls and for a panel above it that shows a few rows.
    const int barWidth = uiView_ ? uiView_->bottomView()->minimumSizeHint().width() : 0;
    return {std::max(kMinimumSize.width(), barWidth), kMinimumSize.height()};
}

void PlayerViewController::presentMediaSettingPanel(QWidget* button) {
    dismissPresentedPanels();
    auto* panel = new MediaSettingViewController(session_->services().preferences, player());
    panel->setDelegate(this);
    presentPanel(panel, button);
}

void PlayerViewController::presentDanmakuSettingPanel(QWidget* button) {
    dismissPresentedPanels();
    auto* panel = new DanmakuSettingViewController(session_->services().preferences);
    panel->setDelegate(this);
    presentPanel(panel, button);
}

void PlayerViewController::presentDanmakuSourcesPanel() {
    sources_->present(uiView()->bottomView()->danmakuSettingButton());
}

void PlayerViewController::presentPlayerListPanel(QWidget* button) {
    dismissPresentedPanels();
    auto* panel = new PlayerListViewController();
    panel->setDelegate(this);
    presentPanel(panel, button);
}
