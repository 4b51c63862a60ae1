/*
 * Keeps the origin and number of the playing item's danmaku and words them for display.
 * noteDanmaku() sets both together, and sourceText() reads them along with the match or file name
 * its caller passes in.
 */
#include "session/NowPlaying.h"

#include <QLocale>

#include "session/PlayerRules.h"

void NowPlaying::noteDanmaku(EpisodeLoader::Origin origin, const DanmakuTable& table) {
    count_ = 0;
    for (const auto& [second, factories] : table) {
        // The table groups by second, so the sizes are summed: groups of 3 and 2 give 5.
        count_ += factories.size();
    }
    origin_ = count_ == 0 ? EpisodeLoader::Origin::none : origin;
}

QString NowPlaying::sourceText(const std::optional<Match>& match, const QString& localFileName) const {
    const QString count = QLocale().toString(static_cast<qulonglong>(count_));
    switch (origin_) {
        case EpisodeLoader::Origin::service:
            if (match && match->episodeId != 0) {
                return tr("弹幕服务：%1（%2），%3 条")
                    .arg(PlayerRules::mediaTitle(match, QString()), QString::number(match->episodeId), count);
            }
            // Without a known episode, service danmaku get the same text as none.
            break;
        case EpisodeLoader::Origin::localFile:
            return tr("本地弹幕文件：%1，%2 条").arg(localFileName, count);
        case EpisodeLoader::Origin::none:
            break;
    }
    return tr("当前没有弹幕");
}

QString NowPlaying::barTitle(const std::optional<Match>& match, const QString& fileName) {
    const QString name = PlayerRules::mediaTitle(match, fileName);
    return name == fileName ? fileName : fileName + QStringLiteral("  ") + name;
}
