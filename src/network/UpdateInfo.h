#pragma once

#include <QJsonObject>
#include <QString>

// The payload of an update answer: the newest build the service offers.
struct UpdateInfo {
    QString url;           // address opened by the update button
    QString version;       // build version, compared with the running build
    QString shortVersion;  // shown in the version panel's title
    QString desc;          // release notes
    QString hash;
    bool forceUpdate = false;

    static UpdateInfo fromJson(const QJsonObject& object);
    QString description() const;
};
