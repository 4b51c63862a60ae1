/*
 * Hands Qt a fixed folder name and a version; both version macros pass through QStringLiteral, so
 * each must expand to a string literal.
 */
#include "support/AppIdentity.h"

#include <QCoreApplication>

void AppIdentity::apply() {
    QCoreApplication::setApplicationName(folderName());
    QCoreApplication::setApplicationVersion(version());
}

QString AppIdentity::folderName() { return QStringLiteral("tovalu"); }
QString AppIdentity::displayName() { return QStringLiteral("Tovalu"); }
QString AppIdentity::version() { return QStringLiteral(TOVALU_VERSION); }
QString AppIdentity::buildVersion() { return QStringLiteral(TOVALU_BUILD_VERSION); }
