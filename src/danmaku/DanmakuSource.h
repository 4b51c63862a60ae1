#pragma once

#include <QCoreApplication>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "danmaku/Comment.h"
#include "support/Error.h"

// One place the playing item's danmaku come from, with its own timing. Comments keep the times
// their source gave them; where one shows in the video is its time plus the source's offset, or
// plus a segment's offset from the segment's video time on (a release that cut or moved a scene
// needs a different offset after it). The global offset of the preferences adds to all of them
// on the renderer's clock and is not kept here.
struct DanmakuSource {
    Q_DECLARE_TR_FUNCTIONS(DanmakuSource)

public:
    enum class Kind {
        episode,      // an episode of the service: the matched one, or one the user added
        besideVideo,  // a danmaku file next to the video
        pickedFile,   // a file the user loaded during playback
        address,      // a danmaku file at an http(s) address
    };

    // From video time `from` on, comments show at their time plus `offset`.
    struct Segment {
        double from = 0;
        double offset = 0;
        bool operator==(const Segment& other) const = default;
    };

    // Largest offset either way, seconds; offsets are kept in steps of kOffsetStep.
    static constexpr double kOffsetLimit = 30 * 60;
    static constexpr double kOffsetStep = 0.1;

    QString name;
    Kind kind = Kind::pickedFile;
    // What finds the source again: an episode id, a file URL or an address.
    QString location;
    std::shared_ptr<const std::vector<Comment>> comments = std::make_shared<const std::vector<Comment>>();
    bool enabled = true;
    double offset = 0;
    // Ordered by `from`, each after the previous (setSegments keeps them so).
    std::vector<Segment> segments;
    // Why the source has no comments (it could not be read or fetched). Its row stays so that
    // the user sees it; it adds nothing to the screen.
    std::optional<Error> error;

    qsizetype count() const { return comments ? static_cast<qsizetype>(comments->size()) : 0; }

    // Rounded to the step and held within the limit; a value that is not a number is 0.
    static double clampOffset(double seconds);
    // Sorted by `from`, offsets clamped, segments at the same time or before 0 folded into one
    // (the later given wins).
    void setSegments(std::vector<Segment> list);
    // The offset in force at a video time.
    double offsetAt(double videoTime) const;
    // Where a comment at source time `time` shows in the video: the first stretch (the base
    // offset before the first segment, then each segment) into which its shifted time falls.
    // Absent when it falls into none, which is a scene the release cut.
    std::optional<double> videoTime(double time) const;

    // "+12.4 s", "−85.0 s", "0.0 s": the sign always shown but for zero, a real minus sign.
    static QString offsetText(double seconds);
    // "12:00", "1:02:03" for a video time, to the nearest second.
    static QString clockText(double seconds);
    // A video time as typed: "12:00", "1:02:03", "12:00.5", or plain seconds ("85");
    // absent for anything else or a time before 0.
    static std::optional<double> clockFromText(const QString& text);
    // An offset as typed: "12.4", "+12.4 s", "−85", "-85.0s"; absent for anything else.
    static std::optional<double> offsetFromText(const QString& text);
    // Segments as typed, ";" between them: "12:00 −85; 1:02:03 +3.5"; empty text is none.
    // Absent when a part does not read.
    static std::optional<std::vector<Segment>> segmentsFromText(const QString& text);
    // The same form: "12:00 −85.0 s; 20:00 +3.0 s".
    static QString segmentsText(const std::vector<Segment>& segments);
    // "剧集", "视频旁的文件", "文件", "网址".
    static QString kindText(Kind kind);
    static QString kindKey(Kind kind);
    static std::optional<Kind> kindFromKey(const QString& key);
};
