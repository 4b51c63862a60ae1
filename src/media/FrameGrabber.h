#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

// One picture out of a video file, for a thumbnail: the frame at a share of its length (a
// third: past the opening titles, before the ending), scaled to fit a small box. Decodes with
// libavformat and libavcodec on the calling thread, never the GUI one; a file that is not a
// video, cannot be read, or stalls past the time limit (a hung mount) gives nothing.
class FrameGrabber {
public:
    struct Options {
        double at = 1.0 / 3;         // share of the length to seek to
        QSize box = {320, 180};      // the picture fits inside, aspect kept
        int timeLimitMs = 15000;     // the most one file may take, reads included
        int maxDecodedFrames = 250;  // frames decoded after the seek before giving up
    };

    struct Picture {
        QImage image;
        double lengthSeconds = 0;  // the file's length as its container tells it; 0 when unknown
    };

    static std::optional<Picture> grab(const QString& path, const Options& options);
    static std::optional<Picture> grab(const QString& path) { return grab(path, Options()); }
};
