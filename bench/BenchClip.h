#pragma once

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <cstdio>

// The generated 1080p30 clip the playback benchmarks play, made on first use with the tests'
// media script; empty when it cannot be made. Needs TOVALU_BENCH_MEDIA_DIR and
// TOVALU_MAKE_TEST_MEDIA from the benchmark's CMake file.
namespace bench {

inline QString generatedClip() {
    const QString dir = QStringLiteral(TOVALU_BENCH_MEDIA_DIR);
    const QString clip = QDir(dir).filePath(QStringLiteral("bench-1080p30.mp4"));
    if (!QFileInfo(clip).isFile()) {
        std::printf("making %s\n", qPrintable(clip));
        QProcess::execute(QStringLiteral("bash"),
                          {QStringLiteral(TOVALU_MAKE_TEST_MEDIA), dir, QStringLiteral("--bench")});
    }
    return QFileInfo(clip).isFile() ? clip : QString();
}

}  // namespace bench
