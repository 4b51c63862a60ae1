#pragma once

#include <unistd.h>

#include <QByteArray>
#include <QTemporaryFile>
#include <cstdio>

namespace tovalu::test {

// What the call wrote to the standard error, through the file descriptor itself, so that
// writes from any library (not only C++ streams) are caught.
template <class Call>
QByteArray stderrOf(Call call) {
    QTemporaryFile capture;
    if (!capture.open()) {
        return {};
    }
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(capture.handle(), STDERR_FILENO);
    call();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    capture.seek(0);
    return capture.readAll();
}

}  // namespace tovalu::test
