#include "player/LoadingProgressHud.h"

#include <QWidget>

#include "session/EpisodeLoader.h"
#include "session/PlayerRules.h"
#include "ui/Hud.h"
#include "ui/HudProgressView.h"

LoadingProgressHud::LoadingProgressHud(QWidget* host, EpisodeLoader* loader) : QObject(host), host_(host) {
    connect(loader, &EpisodeLoader::progressChanged, this, [this](double progress) {
        if (!hud_) {
            return;
        }
        hud_->setProgress(progress);
        if (const auto text = PlayerRules::progressText(progress)) {
            hud_->setText(*text);
        }
    });
    connect(loader, &EpisodeLoader::matchAnswered, this, [this] {
        if (hud_) {
            hud_->hideAfter(2.0, true);
        }
    });
    connect(loader, &EpisodeLoader::commentsAnswered, this, [this](bool ok) {
        if (hud_) {
            if (ok && forEpisode_) {
                hud_->setText(tr("即将开始播放"));
                hud_->setProgress(1.0);
                hud_->hideAfter(0.5, true);
            } else {
                hud_->setProgress(1.0);
                hud_->hideAfter(0, true);
            }
        }
        forEpisode_ = false;
    });
}

void LoadingProgressHud::replace(HudProgressView* hud) {
    if (hud_) {
        hud_->hideAfter(0, false);
    }
    hud_ = hud;
}

void LoadingProgressHud::showMatching() {
    if (!host_) {
        return;
    }
    replace(showProgress(host_, tr("解析视频中...")));
    if (hud_) {
        hud_->setProgress(0);
    }
    forEpisode_ = false;
}

void LoadingProgressHud::showEpisode() {
    if (!host_) {
        return;
    }
    replace(showProgress(host_, QString()));
    if (hud_) {
        hud_->setText(tr("加载弹幕中..."));
        hud_->setProgress(0.5);
    }
    forEpisode_ = true;
}
