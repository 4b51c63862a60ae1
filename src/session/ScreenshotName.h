#pragma once

#include <QString>

// The file a screenshot is saved as: "<title> <time>.png", the title made safe for a file
// name whatever it holds, the time the video's own (hours.minutes.seconds, which every file
// system takes where a colon would not).
class ScreenshotName {
public:
    // Longest title kept, in UTF-8 bytes: with the time, a counter and the extension the name
    // stays well within the 255 bytes a Linux file system allows.
    static constexpr int kMostTitleBytes = 200;

    // The title as one line of text that names a file in a folder and nothing else: no path
    // separators or characters other systems refuse (they become "_"), no control or
    // invisible formatting characters (a right-to-left override would disguise the
    // extension), no leading dots (a hidden file, or ".."), no spaces or dots at the ends,
    // runs of white space as one space, cut on a character boundary. "Tovalu" when nothing is
    // left.
    static QString safeTitle(const QString& title);
    // "12.34.56" (hours at least two digits); negative or undefined times give 00.00.00.
    static QString timeText(double seconds);
    // "<safe title> <time>", without the extension.
    static QString baseName(const QString& title, double seconds);
    // The name of the attempt-th try (1: "<base>.png", then "<base> (2).png", …), for a file
    // that may not overwrite one already there.
    static QString fileName(const QString& baseName, int attempt);
};
