#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QVariantList>
#include <QProcess>
#include <QString>

#include "support/QtWait.h"

namespace tovalu::test {

// The names a desktop's media controls speak, written out here rather than taken from the
// code under test, so a renamed constant cannot pass unnoticed.
namespace mpris {
inline const QString kService = QStringLiteral("org.mpris.MediaPlayer2.tovalu");
inline const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
inline const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
inline const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
inline const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// A call from the client to the media-player object, its answer awaited with a bound while
// the event loop runs (the service may live in the test's own process).
inline QDBusMessage call(const QDBusConnection& client, const QString& interface, const QString& method,
                         const QVariantList& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, interface, method);
    message.setArguments(arguments);
    QDBusPendingCall pending = client.asyncCall(message);
    EXPECT_TRUE(waitFor([&] { return pending.isFinished(); })) << method.toStdString();
    return pending.reply();
}
}  // namespace mpris

// A session bus of the test's own: a dbus-daemon started for the test and stopped with it,
// so that no test sees the user's bus or another test's names.
class PrivateBus {
public:
    PrivateBus() = default;
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Starts the daemon and waits (bounded) for its address; false with the reason in error().
    bool start();
    QString address() const { return address_; }
    QString error() const { return error_; }
    // A connection of its own to the bus, under a name unique in the process.
    QDBusConnection connect(const QString& name) const;

private:
    QProcess daemon_;
    QString address_;
    QString error_;
    mutable QStringList names_;
};

}  // namespace tovalu::test
