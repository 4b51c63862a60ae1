#include "app/InstanceChannel.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>

namespace {

// Far more than any list of paths; a peer that sends more is not a player.
constexpr qint64 kMaxMessage = 4 * 1024 * 1024;
const QByteArray kAcknowledgement = QByteArrayLiteral("ok\n");

// The socket file is trusted only when it belongs to this user: in a shared temporary folder
// another user could have put one there.
bool ownedByUser(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.ownerId() == ::getuid();
}

}  // namespace

InstanceChannel::InstanceChannel(QObject* parent) : QObject(parent) {}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::socketPath() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
        return QDir(runtime).filePath(QStringLiteral("tovalu.sock"));
    }
    return QDir(QDir::tempPath()).filePath(QStringLiteral("tovalu-%1.sock").arg(::getuid()));
}

bool InstanceChannel::handOver(const QStringList& paths, int timeoutMs) {
    const QString path = socketPath();
    if (!ownedByUser(path)) {
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    QJsonArray absolute;
    for (const QString& given : paths) {
        absolute.append(QFileInfo(given).absoluteFilePath());
    }
    socket.write(QJsonDocument(absolute).toJson(QJsonDocument::Compact) + '\n');
    if (!socket.waitForBytesWritten(timeoutMs)) {
        return false;
    }
    QByteArray answer;
    while (!answer.contains('\n') && socket.waitForReadyRead(timeoutMs)) {
        answer += socket.readAll();
    }
    return answer == kAcknowledgement;
}

bool InstanceChannel::listen() {
    if (isListening()) {
        return true;
    }
    const QString path = socketPath();
    // Checked before listening: with private access, Qt makes the socket elsewhere and renames it
    // into place, which would take the name from a player that is alive.
    if (QFileInfo::exists(path)) {
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(1000)) {
            return false;
        }
        // Nobody answers: the file is what a player that died left behind.
        QLocalServer::removeServer(path);
    }
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        delete server;
        return false;
    }
    server_ = server;
    connect(server_, &QLocalServer::newConnection, this, &InstanceChannel::accept);
    return true;
}

bool InstanceChannel::isListening() const {
    return server_ && server_->isListening();
}

void InstanceChannel::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        read(socket);
    }
}

void InstanceChannel::read(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxMessage) {
            socket->abort();
        }
        return;
    }
    const QByteArray line = socket->readLine();
    const QJsonDocument message = QJsonDocument::fromJson(line);
    if (!message.isArray()) {
        socket->abort();
        return;
    }
    QStringList paths;
    for (const QJsonValue& value : message.array()) {
        if (value.isString()) {
            paths.append(value.toString());
        }
    }
    socket->write(kAcknowledgement);
    socket->disconnectFromServer();
    emit pathsReceived(paths);
}
