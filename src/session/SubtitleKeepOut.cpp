#include "session/SubtitleKeepOut.h"

#include <algorithm>
#include <cmath>

#include "danmaku/render/DanmakuEngine.h"
#include "media/MediaPlayer.h"
#include "media/VideoFrameSink.h"
#include "session/PlayerRules.h"
#include "storage/KeyName.h"
#include "storage/Preferences.h"

SubtitleKeepOut::SubtitleKeepOut(MediaPlayer* player, DanmakuEngine* engine, Preferences& preferences,
                                 QObject* parent)
    : QObject(parent), player_(player), engine_(engine), preferences_(preferences) {
    connect(player_, &MediaPlayer::subtitleChanged, this, &SubtitleKeepOut::update);
    // A new item, its tracks, and its picture's size as libVLC learns them.
    connect(player_, &MediaPlayer::tracksChanged, this, &SubtitleKeepOut::update);
    connect(player_, &MediaPlayer::statusChanged, this, &SubtitleKeepOut::update);
    connect(engine_, &DanmakuEngine::viewSizeChanged, this, &SubtitleKeepOut::update);
    connect(&preferences_, &Preferences::changed, this, &SubtitleKeepOut::preferenceChanged);
    update();
}

double SubtitleKeepOut::bandHeight(QSizeF viewSize, double canvasFactor, double pictureAspect,
                                   int fontDivisor) {
    if (!(canvasFactor > 0) || fontDivisor <= 0 || viewSize.isEmpty()) {
        return 0;
    }
    const double area = viewSize.height() / canvasFactor;
    const double picture = pictureAspect > 0 ? std::min(area, viewSize.width() / pictureAspect) : area;
    const double pictureBottom = (area + picture) / 2;
    const double font = picture / fontDivisor;
    const double subtitleTop = pictureBottom - font * (kLines * kLineSpacing + kMargin);
    return std::clamp(viewSize.height() - subtitleTop, 0.0, viewSize.height());
}

void SubtitleKeepOut::update() {
    double band = 0;
    if (preferences_.danmakuAvoidSubtitles.get() && player_->isShowingSubtitle()) {
        const std::shared_ptr<VideoFrameSink> sink = player_->frameSink();
        band = bandHeight(engine_->viewSize(),
                          PlayerRules::canvasHeightFactor(preferences_.subtitleSafeArea.get()),
                          sink ? sink->displayAspect() : 0, player_->fontSize().value_or(0));
    }
    band_ = band;
    engine_->setKeepOutBand(band);
}

void SubtitleKeepOut::preferenceChanged(KeyName key) {
    if (key == KeyName::danmakuAvoidSubtitles || key == KeyName::subtitleSafeArea) {
        update();
    }
}
