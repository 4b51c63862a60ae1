#include "desktop/ScreenSaverInhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEventLoop>
#include <QTimer>

ScreenSaverInhibitor::ScreenSaverInhibitor(QDBusConnection connection, QObject* parent)
    : QObject(parent), connection_(std::move(connection)) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
    if (cookie_ && connection_.isConnected()) {
        QDBusMessage message = call(QStringLiteral("UnInhibit"));
        message << *cookie_;
        connection_.send(message);
    }
}

QDBusMessage ScreenSaverInhibitor::call(const QString& method) const {
    return QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                          QString::fromLatin1(kService), method);
}

void ScreenSaverInhibitor::setActive(bool active) {
    if (released_) {
        return;
    }
    wanted_ = active;
    sync();
}

void ScreenSaverInhibitor::sync() {
    // One call at a time: the answer to an Inhibit brings the state up to date again. Once
    // released, releaseNow() alone gives the cookie back, and waits for it: an UnInhibit sent
    // from here while it waits would be lost with the process.
    if (pending_ || released_ || !connection_.isConnected()) {
        return;
    }
    if (wanted_ && !cookie_) {
        QDBusMessage message = call(QStringLiteral("Inhibit"));
        message << QStringLiteral("Tovalu") << QStringLiteral("Playing a video");
        pending_ = true;
        auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(message), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
            done->deleteLater();
            pending_ = false;
            const QDBusPendingReply<quint32> reply = *done;
            if (reply.isError()) {
                // No screensaver service (or it refused): nothing to hold, nothing to say, and
                // no second try before playback starts again.
                emit answered();
                return;
            }
            cookie_ = reply.value();
            emit inhibitedChanged(true);
            emit answered();
            sync();
        });
    } else if (!wanted_ && cookie_) {
        QDBusMessage message = call(QStringLiteral("UnInhibit"));
        message << *cookie_;
        cookie_.reset();
        givingBack_ = connection_.asyncCall(message);
        emit inhibitedChanged(false);
    }
}

void ScreenSaverInhibitor::releaseNow() {
    wanted_ = false;
    released_ = true;
    if (pending_) {
        // An Inhibit is on its way: its cookie is needed to give it back, and the answer's
        // handler runs in this loop.
        QEventLoop loop;
        connect(this, &ScreenSaverInhibitor::answered, &loop, &QEventLoop::quit);
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (givingBack_ && !givingBack_->isFinished()) {
        // A pause just before the end gave the cookie back without waiting; the message must
        // not be lost with the process. The loop runs, so a service in this process answers too.
        QEventLoop loop;
        auto* watcher = new QDBusPendingCallWatcher(*givingBack_, &loop);
        connect(watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    givingBack_.reset();
    if (!cookie_ || !connection_.isConnected()) {
        return;
    }
    QDBusMessage message = call(QStringLiteral("UnInhibit"));
    message << *cookie_;
    cookie_.reset();
    // The event loop keeps running while waiting, so a service in this very process answers too.
    connection_.call(message, QDBus::BlockWithGui, 1000);
    emit inhibitedChanged(false);
}
