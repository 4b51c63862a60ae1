// The player screen's panels: the popovers it presents from its bar, the match window it opens
// on request, and what a change in the settings panels does to the playing video.
#include <algorithm>

#include "danmaku/render/DanmakuEngine.h"
#include "media/MediaPlayer.h"
#include "player/DanmakuLayer.h"
#include "player/PlayerViewController.h"
#include "player/playlist/PlayerListViewController.h"
#include "player/settings/DanmakuSettingViewController.h"
#include "player/settings/MediaSettingViewController.h"
#include "player/ui/PlayerUIBottomView.h"
#include "player/ui/PlayerUIView.h"
#include "storage/Preferences.h"
#include "ui/BaseView.h"

void PlayerViewController::dismissPresentedPanels() {
    for (ViewController* panel : presentedViewControllers()) {
        dismissViewController(panel);
    }
}

void PlayerViewController::searchDanmakuForCurrentFile() {
    dismissPresentedPanels();
    FileRef file = player()->currentPlayItem();
    if (!file && !player()->playList().empty()) {
        file = player()->playList().front();
    }
    if (!file) {
        return;
    }
    showMatchWindow(false, std::nullopt, file);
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
    auto* panel = new MediaSettingViewController(player());
    panel->setDelegate(this);
    presentPanel(panel, button);
}

void PlayerViewController::presentDanmakuSettingPanel(QWidget* button) {
    dismissPresentedPanels();
    auto* panel = new DanmakuSettingViewController();
    panel->setDelegate(this);
    presentPanel(panel, button);
}

void PlayerViewController::presentPlayerListPanel(QWidget* button) {
    dismissPresentedPanels();
    auto* panel = new PlayerListViewController();
    panel->setDelegate(this);
    presentPanel(panel, button);
}

// MARK: - Settings panels

void PlayerViewController::danmakuSettingDidChangeFontSize(int size) {
    danmaku_->setFontSize(size);
}

void PlayerViewController::danmakuSettingDidChangeAlpha(double alpha) {
    danmaku_->setAlpha(alpha);
}

void PlayerViewController::danmakuSettingDidChangeDensity() {}

void PlayerViewController::danmakuSettingDidChangeShowDanmaku(bool show) {
    danmakuCanvas()->setHidden(!show);
    feeder_->setShown(show);
}

void PlayerViewController::danmakuSettingDidChangeOffsetTime(int offset) {
    danmakuEngine()->setOffsetTime(static_cast<double>(offset));
}

void PlayerViewController::mediaSettingDidChangeSubtitleSafeArea(bool) {
    danmaku_->showSafeAreaChange();
}

void PlayerViewController::mediaSettingDidChangePlayerSpeed(double rate) {
    player()->setRate(static_cast<float>(rate));
    danmakuEngine()->setRate(rate);
}

void PlayerViewController::mediaSettingDidChangePlayerMode() {
    player()->setPlayMode(services_.preferences.playerMode());
}
