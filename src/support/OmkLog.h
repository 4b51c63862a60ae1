#pragma once

#include <QString>

#include <functional>

// The program's information log. One line per call: time, module, message, source path,
// line and the calling operation's signature. Lines are buffered and go to a rotating
// file in the app's data folder; a call never throws and never blocks for long.
class Omk {
public:
    static void logInfo(const QString& module, const QString& message, const QString& fileName, int line,
                        const QString& funcName);
};

struct OmkLogLine {
    QString module;
    QString message;
    QString fileName;
    int line = 0;
    QString funcName;
};

class OmkLogHelper {
public:
    static void flush();
    static void close();
    // Where the log file lies (the app's data folder / "logs/tovalu.log").
    static QString logFilePath();
    // Tests observe every line through this; pass an empty function to stop.
    static void setObserver(std::function<void(const OmkLogLine&)> observer);
};
