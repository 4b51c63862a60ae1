#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

#include "network/Match.h"

// The player screen's decisions that need no window: which subtitle to load, what the watch
// history gets, where a jump lands, what plays next. The controller carries them out.
class PlayerRules {
public:
    // The subtitle among names (file names, in list order) to load: the first name that
    // contains the earliest keyword any name contains (case-sensitive); the first name when no
    // keyword matches or there is no order; absent for an empty list.
    static std::optional<qsizetype> chooseSubtitle(const QStringList& names,
                                                   const std::optional<QStringList>& keywordOrder);

    // What leaving an episode at position (0…1) writes to the watch history.
    enum class HistoryAction { none, save, remove };
    struct HistoryWrite {
        HistoryAction action = HistoryAction::none;
        QString key;
        double position = 0;
    };
    static constexpr double kFinishedPosition = 0.99;
    // Nothing for episode 0 or a position libVLC does not know (negative); at or past
    // kFinishedPosition the entry goes; otherwise the position is kept.
    static HistoryWrite watchHistoryWrite(qint64 episodeId, double position);
    // The history key of an episode: its id in decimal.
    static QString historyKey(qint64 episodeId);
    // The position to offer resuming at, when the history holds one above 0 for the episode.
    static std::optional<double> resumePosition(const QHash<QString, double>& history, qint64 episodeId);

    // The progress an arrow-key jump of delta seconds asks for (seek clamps it): 0 when the
    // length is unknown.
    static double jumpProgress(double lengthSeconds, double currentSeconds, double deltaSeconds);
    static double clampProgress(double progress);
    // The volume after a volume key: libVLC's volume plus the step, truncated.
    static int volumeAfter(int volume, double delta);
    // The volume the player keeps and stores: within 0…100, whatever was asked or found stored.
    static int storedVolume(qint64 volume);

    // Index of the first entry with url, or -1.
    static qsizetype indexOfUrl(const QList<QUrl>& playList, const QUrl& url);
    // The entry after the current one; absent with no current item, one not in the list, or the
    // last one.
    static std::optional<qsizetype> nextIndex(const QList<QUrl>& playList,
                                              const std::optional<QUrl>& current);

    // The progress HUD's text change: the service reports exactly 0.7 when the exact match is
    // in and the comment download starts.
    static std::optional<QString> progressText(double progress);

    // What names the item on screen, in the window title and for the desktop: "<anime title>
    // <episode title>" (either alone when the other is blank), or the file name when nothing
    // is matched or the match has no titles.
    static QString mediaTitle(const QString& animeTitle, const QString& episodeTitle,
                              const QString& fileName);
    static QString mediaTitle(const std::optional<Match>& match, const QString& fileName);
    // The main window's title: "<media title> — <app name>", or the app name alone with
    // nothing open (an empty media title).
    static QString windowTitle(const QString& mediaTitle, const QString& appName);

    // Share of the container's height the danmaku canvas takes.
    static double canvasHeightFactor(bool subtitleSafeArea) { return subtitleSafeArea ? 0.85 : 1.0; }
    // Share of the canvas's height, from its top, that scrolling danmaku keep to.
    static double areaHeightFactor(qint64 storeProportion) { return storeProportion / 100.0; }
};
