#pragma once

#include <QString>
#include <cstdio>

// Failures of local storage are single plain lines on the standard output; they are flushed at
// once so that they keep their place among the program's other output.
inline void writeDebugLine(const QString& line) {
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}
