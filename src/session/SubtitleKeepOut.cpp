/*
 * Works out how much of the view's bottom the danmaku must leave free and hands that to the
 * engine. The signals connected here lead to update(), which computes the band afresh from the
 * current state instead of adjusting the old one. update() first looks for a newly chosen subtitle
 * file; its cues are parsed on a worker, whose result calls update() once more.
 */
#include "session/SubtitleKeepOut.h"

#include <QFile>
#include <algorithm>
#include <cmath>

#include "danmaku/render/DanmakuEngine.h"
#include "media/ExternalSubtitle.h"
#include "media/MediaPlayer.h"
#include "media/VideoFrameSink.h"
#include "session/PlayerRules.h"
#include "storage/KeyName.h"
#include "storage/Preferences.h"
#include "support/Background.h"

SubtitleKeepOut::SubtitleKeepOut(MediaPlayer* player, DanmakuEngine* engine, Preferences& preferences,
                                 QObject* parent)
    : QObject(parent), player_(player), engine_(engine), preferences_(preferences) {
    connect(player_, &MediaPlayer::subtitleChanged, this, &SubtitleKeepOut::update);
    // A new item, its tracks, and its picture's size as libVLC learns them.
    connect(player_, &MediaPlayer::tracksChanged, this, &SubtitleKeepOut::update);
    connect(player_, &MediaPlayer::statusChanged, this, &SubtitleKeepOut::update);
    connect(player_, &MediaPlayer::timeChanged, this, [this] {
        // libVLC gives a negative time when there is no media; that counts as 0.
        seconds_ = static_cast<double>(std::max<qint64>(0, player_->time())) / 1000;
        update();
    });
    connect(engine_, &DanmakuEngine::viewSizeChanged, this, &SubtitleKeepOut::update);
    connect(&preferences_, &Preferences::changed, this, &SubtitleKeepOut::preferenceChanged);
    update();
}

double SubtitleKeepOut::bandHeight(QSizeF viewSize, double canvasFactor, double pictureAspect,
                                   int fontDivisor) {
    // Written as a negated comparison so that NaN is refused too. update() passes a divisor of 0
    // when the font size is unknown.
    if (!(canvasFactor > 0) || fontDivisor <= 0 || viewSize.isEmpty()) {
        return 0;
    }
    // A 1920 by 1080 view with factor 0.9, aspect 16:9 and divisor 20 gives an area 1200 high and
    // a picture of 1080 centred in it, so its bottom is at 1140. The font is 54, the text takes
    // 4.6 of it (248.4), its top is at 891.6, and the band is 188.4.
    const double area = viewSize.height() / canvasFactor;
    const double picture = pictureAspect > 0 ? std::min(area, viewSize.width() / pictureAspect) : area;
    const double pictureBottom = (area + picture) / 2;
    const double font = picture / fontDivisor;
    const double subtitleTop = pictureBottom - font * (kLines * kLineSpacing + kMargin);
    return std::clamp(viewSize.height() - subtitleTop, 0.0, viewSize.height());
}

void SubtitleKeepOut::update() {
    followSubtitleFile();
    const bool cueShown = !cues_ || cues_->isShown(seconds_, kLead);
    double band = 0;
    if (preferences_.danmakuAvoidSubtitles.get() && player_->isShowingSubtitle() && cueShown) {
        const std::shared_ptr<VideoFrameSink> sink = player_->frameSink();
        band = bandHeight(engine_->viewSize(),
                          PlayerRules::canvasHeightFactor(preferences_.subtitleSafeArea.get()),
                          sink ? sink->displayAspect() : 0, player_->fontSize().value_or(0));
    }
    band_ = band;
    engine_->setKeepOutBand(band);
}

void SubtitleKeepOut::seekTo(double seconds) {
    seconds_ = seconds;
    update();
}

void SubtitleKeepOut::followSubtitleFile() {
    const SubtitleRef chosen = player_->currentSubTitleFile();
    if (chosen == cuesFor_) {
        return;
    }
    // Set before the reading starts, so the updates that arrive meanwhile do not start it again.
    // The old cues go at once, as they belong to another subtitle.
    cuesFor_ = chosen;
    cues_.reset();
    // With no subtitle chosen the cast gives null as well, and cues_ stays empty.
    const auto* file = dynamic_cast<const ExternalSubtitle*>(chosen.get());
    if (!file || !file->url().isLocalFile()) {
        return;
    }
    Background::run(
        this,
        [path = file->url().toLocalFile()]() -> std::optional<SubtitleCues> {
            QFile input(path);
            if (input.size() > SubtitleCues::kLargestFile || !input.open(QIODevice::ReadOnly)) {
                return std::nullopt;
            }
            return SubtitleCues::parse(input.readAll());
        },
        [this, chosen](std::optional<SubtitleCues> cues) {
            // Another subtitle was chosen meanwhile: these cues are not its.
            if (chosen != cuesFor_) {
                return;
            }
            cues_ = std::move(cues);
            update();
        });
}

void SubtitleKeepOut::preferenceChanged(KeyName key) {
    if (key == KeyName::danmakuAvoidSubtitles || key == KeyName::subtitleSafeArea) {
        update();
    }
}
