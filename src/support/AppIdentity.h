#pragma once

#include <QString>

// The application's identity: the name Qt uses for its data, config and cache folders
// ("tovalu", so ~/.local/share/tovalu and ~/.cache/tovalu), the shown name and the versions.
class AppIdentity {
public:
    // Sets the application name and version on the running QCoreApplication.
    static void apply();
    static QString folderName();     // "tovalu"
    static QString displayName();    // "Tovalu"
    static QString version();        // the short version, from CMake
    static QString buildVersion();   // the build number the update check compares
};
