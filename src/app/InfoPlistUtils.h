#pragma once

#include <QString>
#include <optional>

// What the program knows about itself: its shown name and the build version that the
// update check compares with the service's answer.
class InfoPlistUtils {
public:
    // The application's shown name; "Tovalu" when none is set.
    static QString appName();
    // The build version; absent when the build carries none.
    static std::optional<QString> appVersion();
    // Whether this build came in a distribution package, whose manager brings its updates.
    static bool updatesFromPackageManager();
};
