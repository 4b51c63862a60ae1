/*
 * Puts loading progress and short danmaku messages into a click-through corner widget laid over
 * the host. A show method places and raises the corner, then makes a new view there; from then on
 * the loader's signals move the progress, change the text and finally hide the view. hud_ and
 * forEpisode_ carry the state between the two, and a signal that finds no view shows nothing.
 */
#include "player/LoadingProgressHud.h"

#include <QEvent>
#include <QWidget>

#include "session/EpisodeLoader.h"
#include "session/PlayerRules.h"
#include "ui/Hud.h"
#include "ui/HudProgressView.h"

namespace {

// The corner the HUDs are centred in: wide enough for the longest loading text, below the
// window's top edge and clear of the middle of the picture.
constexpr int kCornerMargin = 24;
constexpr int kCornerWidth = 360;
constexpr int kCornerHeight = 150;

}  // namespace

LoadingProgressHud::LoadingProgressHud(QWidget* host, EpisodeLoader* loader, std::function<bool()> isPlaying)
    : QObject(host), host_(host), isPlaying_(std::move(isPlaying)) {
    if (host) {
        auto* corner = new QWidget(host);
        corner->setObjectName(QStringLiteral("loadingCorner"));
        corner->setAttribute(Qt::WA_TransparentForMouseEvents);
        corner->setAttribute(Qt::WA_NoSystemBackground);
        corner_ = corner;
        // No top inset is set yet, so this placement counts it as zero; the show methods place the
        // corner again.
        placeCorner();
        host->installEventFilter(this);
    }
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
            // The text about starting is for a chosen episode that loaded and does not play yet;
            // in the other cases the view goes at once. An empty isPlaying_ counts as not playing.
            if (ok && forEpisode_ && !(isPlaying_ && isPlaying_())) {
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

bool LoadingProgressHud::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && event->type() == QEvent::Resize) {
        placeCorner();
    }
    return QObject::eventFilter(watched, event);
}

void LoadingProgressHud::placeCorner() {
    if (!corner_ || !host_) {
        return;
    }
    // On a small window the corner keeps to the left third and the top half.
    const int top = (topInset_ ? topInset_() : 0) + kCornerMargin;
    // A host 480 wide gives 480 / 3 * 2 - 24 = 296; from 576 on the full 360 is used. The inner
    // qMax keeps a tiny host from giving a negative size.
    const int width = qMin(kCornerWidth, qMax(0, host_->width() / 3 * 2 - kCornerMargin));
    const int height = qMin(kCornerHeight, qMax(0, host_->height() / 2 - top));
    corner_->setGeometry(kCornerMargin, top, width, height);
}

void LoadingProgressHud::showMessage(const QString& text) {
    if (corner_) {
        placeCorner();
        // Siblings raised since the last message, such as an overlay, would otherwise cover the
        // corner.
        corner_->raise();
        corner_->show();
        showHUD(corner_, text);
    }
}

// The new view already exists here, made for the argument; the old one is told to hide at once,
// and the loader's signals then reach the new one.
void LoadingProgressHud::replace(HudProgressView* hud) {
    if (hud_) {
        hud_->hideAfter(0, false);
    }
    hud_ = hud;
}

void LoadingProgressHud::showMatching() {
    if (!corner_) {
        return;
    }
    placeCorner();
    corner_->raise();
    corner_->show();
    replace(showProgress(corner_, tr("解析视频中...")));
    if (hud_) {
        hud_->setProgress(0);
    }
    forEpisode_ = false;
}

void LoadingProgressHud::showEpisode() {
    if (!corner_) {
        return;
    }
    placeCorner();
    corner_->raise();
    corner_->show();
    replace(showProgress(corner_, QString()));
    if (hud_) {
        hud_->setText(tr("加载弹幕中..."));
        hud_->setProgress(0.5);
    }
    forEpisode_ = true;
}
