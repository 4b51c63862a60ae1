/*
 * Saves the video's current picture as a PNG while the calling thread goes on. take settles the
 * folder and the base name first, then hands them to save on a worker with the snapshot and
 * overlay callbacks. save goes from a scratch file through an image in memory to the first free
 * name in the folder. Its Outcome comes back to a handler that emits either taken or failed, with
 * error making the translated message.
 */
#include "session/ScreenshotTaker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "session/ScreenshotName.h"
#include "storage/Preferences.h"
#include "support/Background.h"
#include "support/LogCategories.h"

namespace {

// What the worker found: the file written, or why not.
struct Outcome {
    // Empty means failure. The code counts only then, since a success carries noPicture as a mere
    // filler.
    QString path;
    ScreenshotTaker::Code code = ScreenshotTaker::noPicture;
    QString where;  // the folder
    QString detail;
};

// So many files of the same title and second already: something else is going on.
constexpr int kMostAttempts = 999;

// Works from its arguments alone, since it runs off the object's thread; both callbacks are called
// there too and must allow for that.
Outcome save(const MediaPlayer::SnapshotCallBack& snapshot, const QString& folder, const QString& baseName,
             const ScreenshotTaker::OverlayCallBack& overlay) {
    // Deleted with its contents on every return, so the raw snapshot is never left behind.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        return {{}, ScreenshotTaker::writeFailed, QDir::tempPath(), scratch.errorString()};
    }
    const QString shot = scratch.filePath(QStringLiteral("snapshot.png"));
    if (!snapshot || !snapshot(shot)) {
        return {{}, ScreenshotTaker::noPicture, {}, {}};
    }
    QImage image(shot);
    // The callback may report success and still leave no file that can be read as an image.
    if (image.isNull()) {
        return {{}, ScreenshotTaker::noPicture, {}, {}};
    }
    if (overlay) {
        // QPainter cannot draw on indexed images, and this format also drops any alpha. The
        // painter ends with this block, before the image is written.
        image.convertTo(QImage::Format_RGB32);
        QPainter painter(&image);
        overlay(painter, image.size());
    }
    // Done only once there is a picture, so a failed snapshot creates no folder. A folder already
    // there counts as success.
    if (!QDir().mkpath(folder)) {
        return {{}, ScreenshotTaker::folderUnusable, folder, {}};
    }
    const QDir dir(folder);
    for (int attempt = 1; attempt <= kMostAttempts; ++attempt) {
        QFile file(dir.filePath(ScreenshotName::fileName(baseName, attempt)));
        // Made here or not at all: a file of that name, however it came, stays as it is.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Only a name already taken leads to the next attempt; any other reason, such as a
            // missing permission, would fail again and ends the loop.
            if (file.exists()) continue;
            return {{}, ScreenshotTaker::writeFailed, folder, file.errorString()};
        }
        QImageWriter writer(&file, "png");
        // The flush brings out write errors still hidden in the file's buffer, such as a full
        // disk.
        if (!writer.write(image) || !file.flush()) {
            // UnknownError is also what the writer reports when it had no error, so the file is
            // asked instead. The text is read before remove(), which can clear it.
            const QString why =
                writer.error() != QImageWriter::UnknownError ? writer.errorString() : file.errorString();
            file.remove();
            return {{}, ScreenshotTaker::writeFailed, folder, why};
        }
        file.close();
        // Closing can fail as well, as some file systems report a lost write only then.
        if (file.error() != QFileDevice::NoError) {
            const QString why = file.errorString();
            file.remove();
            return {{}, ScreenshotTaker::writeFailed, folder, why};
        }
        return {QFileInfo(file).absoluteFilePath(), ScreenshotTaker::noPicture, {}, {}};
    }
    return {{},
            ScreenshotTaker::writeFailed,
            folder,
            QStringLiteral("%1 (%2)").arg(ScreenshotName::fileName(baseName, 1)).arg(kMostAttempts)};
}

}  // namespace

ScreenshotTaker::ScreenshotTaker(Preferences& preferences, QObject* parent)
    : QObject(parent), preferences_(preferences) {}

// A chosen folder is used as it is, without a subfolder; only the fallback under the pictures
// folder gets one of its own.
QString ScreenshotTaker::folder() const {
    const QString chosen = preferences_.screenshotFolder.get();
    if (!chosen.isEmpty()) return QDir::cleanPath(chosen);
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty()) pictures = QDir::home().filePath(QStringLiteral("Pictures"));
    return QDir(pictures).filePath(QStringLiteral("Tovalu"));
}

void ScreenshotTaker::take(const MediaPlayer::SnapshotCallBack& snapshot, const QString& title,
                           double seconds, OverlayCallBack overlay) {
    // Fails before take returns, unlike the failures found by the worker, so listeners must be
    // connected before the call.
    if (!snapshot) {
        emit failed(error(noPicture));
        return;
    }
    // The folder and the name are worked out in the capture, on the calling thread: the worker
    // never reads the preferences, and a later change does not move this screenshot.
    Background::run(
        this,
        [snapshot, folder = folder(), baseName = ScreenshotName::baseName(title, seconds),
         overlay = std::move(overlay)] { return save(snapshot, folder, baseName, overlay); },
        [this](const Outcome& outcome) {
            if (!outcome.path.isEmpty()) {
                qCDebug(lcSession) << "screenshot saved" << outcome.path;
                emit taken(outcome.path);
            } else {
                emit failed(error(outcome.code, outcome.where, outcome.detail));
            }
        });
}

Error ScreenshotTaker::error(Code code, const QString& folder, const QString& detail) {
    const QString domain = QStringLiteral("ScreenshotError");
    switch (code) {
        case noPicture:
            return {domain, code,
                    QCoreApplication::translate("ScreenshotTaker", "截图失败：没有可截取的画面")};
        case folderUnusable:
            return {
                domain, code,
                QCoreApplication::translate("ScreenshotTaker", "截图失败：无法创建文件夹 %1").arg(folder)};
        case writeFailed:
            break;
    }
    // Both values go in with one arg call, so a "%" sequence in the folder is not taken for a
    // place to fill.
    return {domain, writeFailed,
            QCoreApplication::translate("ScreenshotTaker", "截图失败：无法在 %1 保存文件（%2）")
                .arg(folder, detail)};
}
