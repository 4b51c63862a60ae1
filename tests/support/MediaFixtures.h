#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>
#include <QUrl>
#include <utility>

#include "files/LocalFile.h"

// The clips made by make-test-media for this build tree, and bounded waits for playback.
namespace tovalu::test {

inline QString mediaPath(const QString& name) {
    return QDir(QStringLiteral(TOVALU_TEST_MEDIA_DIR)).filePath(name);
}

inline FileRef mediaFile(const QString& name) {
    return LocalFile::make(QUrl::fromLocalFile(mediaPath(name)));
}

// A copy of a clip under another name in the given folder.
inline FileRef copyMedia(const QString& name, const QString& folder, const QString& newName) {
    const QString target = QDir(folder).filePath(newName);
    QFile::remove(target);
    QFile::copy(mediaPath(name), target);
    return LocalFile::make(QUrl::fromLocalFile(target));
}

// Runs the event loop until the condition holds or the time is up; says which.
template <class Condition>
bool waitUntil(Condition&& condition, int timeoutMs = 10000) {
    return QTest::qWaitFor(std::forward<Condition>(condition), timeoutMs);
}

}  // namespace tovalu::test
