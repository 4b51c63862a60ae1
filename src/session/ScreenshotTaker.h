#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <functional>

#include "media/MediaPlayer.h"
#include "support/Error.h"

class Preferences;
class QPainter;

// Saves the picture libVLC shows as a PNG file at the video's own size, with or without an
// overlay drawn over it (the danmaku as the screen showed them, drawn anew at that size), named "<title>
// <time>.png" (ScreenshotName) in folder(). libVLC's snapshot, the drawing and the PNG encoding all run on a
// worker, so neither the picture nor the interface waits. A file already there is never overwritten: the name
// gets a counter instead.
//
// Lives on the GUI thread; taken and failed come there.
class ScreenshotTaker final : public QObject {
    Q_OBJECT

public:
    // Draws over the picture, whose size it is given, on the worker: it may hold only what
    // nothing else touches meanwhile.
    using OverlayCallBack = std::function<void(QPainter& painter, const QSize& pictureSize)>;

    // Error codes of the "ScreenshotError" domain.
    enum Code { noPicture = 1, folderUnusable = 2, writeFailed = 3 };

    explicit ScreenshotTaker(Preferences& preferences, QObject* parent = nullptr);

    // The screenshotFolder preference, else "Tovalu" in the user's Pictures folder.
    QString folder() const;
    // Takes the picture snapshot gives, draws the overlay over it (none: nothing) and saves it
    // for the title at the video time seconds. Several may be under way at once; each tells
    // its own end.
    void take(const MediaPlayer::SnapshotCallBack& snapshot, const QString& title, double seconds,
              OverlayCallBack overlay = {});

    static Error error(Code code, const QString& folder = QString(), const QString& detail = QString());

signals:
    // The file was written: its absolute path.
    void taken(const QString& path);
    void failed(const Error& error);

private:
    Preferences& preferences_;
};
