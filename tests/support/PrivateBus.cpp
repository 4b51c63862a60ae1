/*
 * Runs a dbus-daemon as a child process and opens named connections to it. start() has to succeed
 * before connect() is used, because it reads the address that the connections need. connect()
 * notes each name so that the destructor can close the connections before it stops the daemon.
 */
#include "support/PrivateBus.h"

#include <sys/prctl.h>

#include <QDeadlineTimer>
#include <csignal>

namespace tovalu::test {

PrivateBus::~PrivateBus() {
    for (const QString& name : std::as_const(names_)) {
        QDBusConnection::disconnectFromBus(name);
    }
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000)) {
            daemon_.kill();
            daemon_.waitForFinished(5000);
        }
    }
}

bool PrivateBus::start() {
    daemon_.setProgram(QStringLiteral("dbus-daemon"));
    // Without forking, the daemon stays the process that daemon_ watches and can stop.
    daemon_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                          QStringLiteral("--nopidfile"), QStringLiteral("--print-address")});
    // Keeps error output out of the stream the address is read from.
    daemon_.setProcessChannelMode(QProcess::SeparateChannels);
    // A test killed outright takes its bus with it.
    daemon_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    daemon_.start();
    if (!daemon_.waitForStarted(10000)) {
        error_ = QStringLiteral("dbus-daemon did not start: ") + daemon_.errorString();
        return false;
    }
    QByteArray output;
    const QDeadlineTimer deadline(10000);
    // The address may arrive in pieces; the newline shows that the line is complete.
    while (!output.contains('\n') && !deadline.hasExpired()) {
        daemon_.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        output += daemon_.readAllStandardOutput();
    }
    address_ = QString::fromLocal8Bit(output).section(QLatin1Char('\n'), 0, 0).trimmed();
    if (address_.isEmpty()) {
        error_ = QStringLiteral("dbus-daemon gave no address: ") +
                 QString::fromLocal8Bit(daemon_.readAllStandardError());
        return false;
    }
    return true;
}

QDBusConnection PrivateBus::connect(const QString& name) const {
    names_.append(name);
    return QDBusConnection::connectToBus(address_, name);
}

}  // namespace tovalu::test
