/*
 * Exports a host object carrying both adaptors, claims a bus name for it and turns the model's
 * change announcements into D-Bus signals. start() must succeed before any change is sent; the
 * destructor undoes what it registered.
 */
#include "desktop/MprisService.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include "desktop/MprisModel.h"
#include "desktop/MprisPlayerAdaptor.h"
#include "desktop/MprisRootAdaptor.h"

MprisService::MprisService(MprisModel* model, QDBusConnection connection, QObject* parent)
    : QObject(parent), model_(model), connection_(std::move(connection)), host_(new QObject(this)) {
    // The adaptors belong to the host object, which is what the bus exports.
    new MprisRootAdaptor(host_, model_);
    new MprisPlayerAdaptor(host_, model_);
    connect(model_, &MprisModel::propertiesChanged, this, &MprisService::sendPropertiesChanged);
}

MprisService::~MprisService() {
    // The host is a child, deleted only after this body, so the bus lets go of it while it still
    // exists.
    if (connection_.isConnected()) {
        if (!serviceName_.isEmpty()) {
            connection_.unregisterService(serviceName_);
        }
        connection_.unregisterObject(QString::fromLatin1(kObjectPath));
    }
}

bool MprisService::start() {
    if (!connection_.isConnected()) {
        errorText_ = connection_.lastError().message();
        if (errorText_.isEmpty()) {
            errorText_ = QStringLiteral("no session bus");
        }
        return false;
    }
    // The object comes before the name, so a client that sees the name appear already finds the
    // player behind it.
    if (!connection_.registerObject(QString::fromLatin1(kObjectPath), host_,
                                    QDBusConnection::ExportAdaptors)) {
        errorText_ = QStringLiteral("the media player object is taken");
        return false;
    }
    const QString name = QString::fromLatin1(kServiceName);
    // With process id 4321 this ends in ".tovalu.instance4321".
    const QString own = name + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
    for (const QString& candidate : {name, own}) {
        // Without queueing, a name already held fails at once and the loop moves on to the next
        // candidate.
        if (connection_.interface()
                ->registerService(candidate, QDBusConnectionInterface::DontQueueService,
                                  QDBusConnectionInterface::DontAllowReplacement)
                .value() == QDBusConnectionInterface::ServiceRegistered) {
            serviceName_ = candidate;
            return true;
        }
    }
    // Neither name was granted, so the object is withdrawn and a later start() can register it
    // again.
    connection_.unregisterObject(QString::fromLatin1(kObjectPath));
    errorText_ = QStringLiteral("the bus refused the names %1 and %2").arg(name, own);
    return false;
}

void MprisService::sendPropertiesChanged(const QString& interface, const QVariantMap& changed) {
    // Empty until start() has obtained a name; changes before that are not sent.
    if (serviceName_.isEmpty()) {
        return;
    }
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kObjectPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The last argument lists properties invalidated without a value; it stays empty because each
    // changed value is included.
    signal << interface << changed << QStringList();
    connection_.send(signal);
}
