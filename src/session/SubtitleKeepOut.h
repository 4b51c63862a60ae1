#pragma once

#include <QObject>
#include <QSizeF>
#include <optional>

#include "media/SubtitleCues.h"
#include "media/SubtitleProtocol.h"

enum class KeyName;
class DanmakuEngine;
class MediaPlayer;
class Preferences;

// Keeps the danmaku off the subtitles: while libVLC draws a subtitle line into the picture
// and the danmakuAvoidSubtitles preference is on, the engine's keep-out band covers the
// subtitle's area at the bottom of the picture; otherwise there is none.
//
// libVLC 3 tells neither when a cue is on screen nor where it stands. For a subtitle file of
// our own (ExternalSubtitle) the file's cue times are read on a worker, and the band holds
// from kLead seconds before each cue (so that what it lifts has settled when the line shows)
// until its end, on the media's time; until they are read, for a track of the media, and
// for a file without readable cues, it holds for as long as the track is selected. It is
// sized to the subtitle font libVLC renders with: kLines lines of it with their spacing and
// margin, at the bottom of the picture as it is fitted into the view, black bars included.
//
// Everything runs on the GUI thread.
class SubtitleKeepOut final : public QObject {
    Q_OBJECT

public:
    // Also bridges the gaps between cues shorter than it, so that the band does not flicker.
    static constexpr double kLead = 1.0;  // seconds
    // Lines of subtitle text the band leaves room for.
    static constexpr double kLines = 2;
    // A line's height and the margin libVLC leaves under the text, in subtitle font sizes
    // (measured: the last line's glyphs end about 11 % of the picture's height above its
    // bottom at libVLC's default size, a twentieth of the picture).
    static constexpr double kLineSpacing = 1.2;
    static constexpr double kMargin = 2.2;

    SubtitleKeepOut(MediaPlayer* player, DanmakuEngine* engine, Preferences& preferences,
                    QObject* parent = nullptr);

    // The band, in view points, for a view of viewSize that is the top canvasFactor share of
    // the area the picture is fitted into (keeping its aspect, width over height, unless 0 or
    // less: then the picture fills that area's height), with subtitle text of the picture's
    // height / fontDivisor.
    static double bandHeight(QSizeF viewSize, double canvasFactor, double pictureAspect, int fontDivisor);

    // The band handed to the engine now; 0 while none is.
    double band() const { return band_; }

public slots:
    // Reads the player, the preferences and the engine's size again and hands the engine
    // the band they give.
    void update();
    // The video goes to the time (seconds): libVLC's next time report may be a while away
    // when it is paused.
    void seekTo(double seconds);

private:
    void preferenceChanged(KeyName key);
    // Reads the cue times of the chosen subtitle file when it is a new one.
    void followSubtitleFile();

    MediaPlayer* player_;
    DanmakuEngine* engine_;
    Preferences& preferences_;
    double band_ = 0;
    // The media's time, from libVLC's reports and the seeks.
    double seconds_ = 0;
    // The subtitle file whose cues are read (or being read), and its cues when it has any.
    SubtitleRef cuesFor_;
    std::optional<SubtitleCues> cues_;
};
