/*
 * Logs the subtitle's URL and hands it to the player, which has libVLC add and select it as a
 * slave.
 */
#include "media/ExternalSubtitle.h"

#include "media/MediaPlayer.h"
#include "support/OmkLog.h"

void ExternalSubtitle::load(MediaPlayer& player) const {
    Omk::logInfo(QStringLiteral("Subtitle"), QStringLiteral("加载外部字幕 url: ") + url_.toString(),
                 QStringLiteral("Share/RarivOdaru/MediaPlayer/MediaPlayer"), 77, QStringLiteral("load(by:)"));
    player.addSubtitleSlave(url_);
}
