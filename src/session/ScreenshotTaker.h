#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include "media/MediaPlayer.h"
#include "support/Error.h"

class Preferences;

// Saves the picture libVLC shows as a PNG file at the video's own size, with or without an
// overlay drawn over it (the danmaku as the screen showed them), named "<title> <time>.png"
// (ScreenshotName) in folder(). libVLC's snapshot, the drawing and the PNG encoding all run
// on a worker, so neither the picture nor the interface waits. A file already there is never
// overwritten: the name gets a counter instead.
//
// Lives on the GUI thread; taken and failed come there.
class ScreenshotTaker final : public QObject {
    Q_OBJECT

public:
    // Error codes of the "ScreenshotError" domain.
    enum Code { noPicture = 1, folderUnusable = 2, writeFailed = 3 };

    explicit ScreenshotTaker(Preferences& preferences, QObject* parent = nullptr);

    // The screenshotFolder preference, else "Tovalu" in the user's Pictures folder.
    QString folder() const;
    // Takes the picture snapshot gives, draws overlay over it (scaled to the picture when
    // their sizes differ; a null image draws nothing) and saves it for the title at the
    // video time seconds. Several may be under way at once; each tells its own end.
    void take(const MediaPlayer::SnapshotCallBack& snapshot, const QString& title, double seconds,
              const QImage& overlay = QImage());

    static Error error(Code code, const QString& detail = QString());

signals:
    // The file was written: its absolute path.
    void taken(const QString& path);
    void failed(const Error& error);

private:
    Preferences& preferences_;
};
