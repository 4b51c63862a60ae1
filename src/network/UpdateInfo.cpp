/*
 * Reads an update answer member by member, leaving defaults for what is absent, and writes it out
 * as one line of text.
 */
#include "network/UpdateInfo.h"

#include "network/JsonReader.h"

UpdateInfo UpdateInfo::fromJson(const QJsonObject& object) {
    UpdateInfo info;
    if (auto v = JsonReader::string(object, QStringLiteral("url"))) info.url = *v;
    // Left empty when absent; UpdateDecision then ranks it below any known running build and
    // announces nothing.
    if (auto v = JsonReader::string(object, QStringLiteral("version"))) info.version = *v;
    if (auto v = JsonReader::string(object, QStringLiteral("shortVersion"))) info.shortVersion = *v;
    if (auto v = JsonReader::string(object, QStringLiteral("desc"))) info.desc = *v;
    if (auto v = JsonReader::string(object, QStringLiteral("hash"))) info.hash = *v;
    if (auto v = JsonReader::boolean(object, QStringLiteral("forceUpdate"))) info.forceUpdate = *v;
    return info;
}

QString UpdateInfo::description() const {
    // One arg call fills all six places together, so a "%1" inside the release notes stays as
    // text.
    return QStringLiteral(
               "UpdateInfo(url: %1, version: %2, shortVersion: %3, desc: %4, hash: %5, forceUpdate: %6)")
        .arg(url, version, shortVersion, desc, hash,
             forceUpdate ? QStringLiteral("true") : QStringLiteral("false"));
}
