/*
 * Stateless decisions for playback, computed from the arguments alone, so the caller fetches the
 * values and acts on the answer. The history functions share one key format, so what
 * watchHistoryWrite names is what resumePosition looks up. Jump and volume results come back
 * unclamped; clampProgress and storedVolume bring them into range.
 */
#include "session/PlayerRules.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

#include "storage/Preferences.h"

std::optional<qsizetype> PlayerRules::chooseSubtitle(const QStringList& names,
                                                     const std::optional<QStringList>& keywordOrder) {
    if (names.isEmpty()) {
        return std::nullopt;
    }
    if (keywordOrder) {
        // Keywords are the outer loop, so their order outranks list order: for names "a.en.ass",
        // "b.chs.ass" and keywords "chs", "en", the result is 1.
        for (const QString& keyword : *keywordOrder) {
            for (qsizetype i = 0; i < names.size(); ++i) {
                if (names[i].contains(keyword, Qt::CaseSensitive)) {
                    return i;
                }
            }
        }
    }
    return 0;
}

PlayerRules::HistoryWrite PlayerRules::watchHistoryWrite(qint64 episodeId, double position) {
    // libVLC reports a negative position when it holds no media: there is nothing to keep, and
    // writing it would wipe the position stored for the episode.
    if (episodeId == 0 || !(position >= 0)) {
        // NaN also fails the comparison above and ends here, with action none and an empty key.
        return {};
    }
    HistoryWrite write;
    write.key = historyKey(episodeId);
    write.position = position;
    write.action = position >= kFinishedPosition ? HistoryAction::remove : HistoryAction::save;
    return write;
}

QString PlayerRules::historyKey(qint64 episodeId) {
    return QString::number(episodeId);
}

std::optional<double> PlayerRules::resumePosition(const QHash<QString, double>& history, qint64 episodeId) {
    if (episodeId == 0) {
        return std::nullopt;
    }
    const auto it = history.constFind(historyKey(episodeId));
    // A stored 0 or NaN counts as no entry.
    if (it == history.constEnd() || !(it.value() > 0)) {
        return std::nullopt;
    }
    return it.value();
}

double PlayerRules::jumpProgress(double lengthSeconds, double currentSeconds, double deltaSeconds) {
    if (lengthSeconds == 0 || !std::isfinite(lengthSeconds)) {
        return 0;
    }
    // May leave 0…1: 60 s into 1200 s, a jump of -90 gives -0.025.
    return (currentSeconds + deltaSeconds) / lengthSeconds;
}

double PlayerRules::clampProgress(double progress) {
    // Tested first because std::clamp would hand NaN back unchanged.
    if (std::isnan(progress)) {
        return 0;
    }
    return std::clamp(progress, 0.0, 1.0);
}

int PlayerRules::volumeAfter(int volume, double delta) {
    // The cast drops the fraction toward zero, so steps of 0.9 and -0.9 both change nothing.
    return volume + static_cast<int>(delta);
}

int PlayerRules::storedVolume(qint64 volume) {
    // Clamped while still 64 bits wide, so a huge value becomes the maximum instead of wrapping in
    // the cast.
    return static_cast<int>(std::clamp<qint64>(volume, 0, Preferences::kMaxVolume));
}

qsizetype PlayerRules::indexOfUrl(const QList<QUrl>& playList, const QUrl& url) {
    for (qsizetype i = 0; i < playList.size(); ++i) {
        if (playList[i] == url) {
            return i;
        }
    }
    return -1;
}

std::optional<qsizetype> PlayerRules::nextIndex(const QList<QUrl>& playList,
                                                const std::optional<QUrl>& current) {
    if (!current) {
        return std::nullopt;
    }
    const qsizetype i = indexOfUrl(playList, *current);
    // Without the test for -1, an unlisted item would lead to entry 0. With duplicates the first
    // one counts: in A, B, A, the successor of A is 1.
    if (i < 0 || i + 1 >= playList.size()) {
        return std::nullopt;
    }
    return i + 1;
}

std::optional<QString> PlayerRules::progressText(double progress) {
    if (progress == 0.7) {
        return QCoreApplication::translate("PlayerViewController", "加载弹幕中...");
    }
    return std::nullopt;
}

QString PlayerRules::mediaTitle(const QString& animeTitle, const QString& episodeTitle,
                                const QString& fileName) {
    // The outer trim removes the joining space when either title is blank.
    const QString title = (animeTitle.simplified() + QLatin1Char(' ') + episodeTitle.simplified()).trimmed();
    return title.isEmpty() ? fileName : title;
}

QString PlayerRules::mediaTitle(const std::optional<Match>& match, const QString& fileName) {
    return match ? mediaTitle(match->animeTitle, match->episodeTitle, fileName) : fileName;
}

QString PlayerRules::windowTitle(const QString& mediaTitle, const QString& appName) {
    return mediaTitle.isEmpty() ? appName : mediaTitle + QStringLiteral(" — ") + appName;
}
