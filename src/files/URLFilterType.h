#pragma once

#include <QUrl>

// A video when any type the MIME database gives for the name is or inherits video/* (RealMedia
// and "mkv" count too). Only when the name says nothing is a local file opened, to let its
// first bytes decide.
bool isVideoFile(const QUrl& url);
bool isSubtitleFile(const QUrl& url);
bool isDanmakuFile(const QUrl& url);

// The lower-case subtitle extensions, in order ("srt", "sub", … "smi").
const QStringList& subtitleExtensions();

// Flags for the kinds of file a command takes.
struct URLFilterType {
    qint64 rawValue = 0;

    static constexpr qint64 video = 1;
    static constexpr qint64 subtitle = 2;
    static constexpr qint64 danmaku = 4;

    // Runs the tests of the set flags in the order video, subtitle, danmaku.
    bool matches(const QUrl& url) const;
};
