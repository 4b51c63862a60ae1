#pragma once

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

class DanmakuEngine;

// Appends the engine's statistics to a file once a second, one JSON object a line:
//
//     {"wallMs":…,"started":true,"shown":40,"dropped":0,"frames":60,"onScreen":212,
//      "mostOnScreen":215,"intervalsMs":[16.7,…],"videoFrames":24}
//
// wallMs is the time of writing (milliseconds since the epoch), so that a script can keep
// the lines of the window it measured; the counts are those of the second before it (see
// DanmakuStats). videoFrames, when a counter is given, is the number of new video pictures
// that reached the screen in that second, so that a benchmark can tell a cheap run from one
// that dropped frames. Opt-in, for benchmarks: nothing is written unless a file is named.
class DanmakuStatsLog final : public QObject {
    Q_OBJECT

public:
    // The environment variable naming the file.
    static constexpr const char* kEnvironmentVariable = "TOVALU_STATS";

    // A log of the engine into the file named by TOVALU_STATS, or none when it is unset or
    // the file cannot be opened (said on stderr).
    static DanmakuStatsLog* startFromEnvironment(DanmakuEngine* engine, QObject* parent);

    DanmakuStatsLog(DanmakuEngine* engine, const QString& path, QObject* parent = nullptr);
    bool isOpen() const { return file_.isOpen(); }
    // A running count of the video pictures shown so far; each line then carries the
    // difference since the one before.
    void setVideoFrameCounter(std::function<quint64()> counter);
    // Writes the line for the second just past; the timer calls it.
    void writeLine();

private:
    QPointer<DanmakuEngine> engine_;
    QFile file_;
    QTimer timer_;
    std::function<quint64()> videoFrameCounter_;
    quint64 videoFramesBefore_ = 0;
};
