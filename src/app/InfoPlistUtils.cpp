/*
 * Answers from the build's own identity: an empty display name gives way to a fixed one, an empty
 * build version becomes nullopt, and the package-manager answer is settled at compile time.
 */
#include "app/InfoPlistUtils.h"

#include "support/AppIdentity.h"

QString InfoPlistUtils::appName() {
    const QString name = AppIdentity::displayName();
    return name.isEmpty() ? QStringLiteral("Tovalu") : name;
}

std::optional<QString> InfoPlistUtils::appVersion() {
    const QString version = AppIdentity::buildVersion();
    if (version.isEmpty()) {
        return std::nullopt;
    }
    return version;
}

bool InfoPlistUtils::updatesFromPackageManager() {
#ifdef TOVALU_UPDATES_FROM_PACKAGE_MANAGER
    return true;
#else
    return false;
#endif
}
