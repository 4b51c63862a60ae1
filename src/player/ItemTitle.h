#pragma once

#include <QString>
#include <optional>

#include "network/Match.h"

// What names the playing item: "<anime title> <episode title>" once its episode is known, its
// file name otherwise. The main window's title, the top bar and the desktop's media metadata
// all read it.
struct ItemTitle {
    // The name of the item alone.
    static QString name(const std::optional<Match>& match, const QString& fileName);
    // The main window's title: the name, then the application's.
    static QString windowTitle(const std::optional<Match>& match, const QString& fileName,
                               const QString& appName);
};
