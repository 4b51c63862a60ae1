#pragma once

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class DanmakuEngine;

// Appends the engine's statistics to a file once a second, one JSON object a line:
//
//     {"wallMs":…,"started":true,"shown":40,"dropped":0,"frames":60,"onScreen":212,
//      "mostOnScreen":215,"intervalsMs":[16.7,…]}
//
// wallMs is the time of writing (milliseconds since the epoch), so that a script can keep
// the lines of the window it measured; the counts are those of the second before it (see
// DanmakuStats). Opt-in, for benchmarks: nothing is written unless a file is named.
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
    // Writes the line for the second just past; the timer calls it.
    void writeLine();

private:
    QPointer<DanmakuEngine> engine_;
    QFile file_;
    QTimer timer_;
};
