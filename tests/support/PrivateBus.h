#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

namespace tovalu::test {

// The names a desktop's media controls speak, written out here rather than taken from the
// code under test, so a renamed constant cannot pass unnoticed.
namespace mpris {
inline const QString kService = QStringLiteral("org.mpris.MediaPlayer2.tovalu");
inline const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
inline const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
inline const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
inline const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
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
