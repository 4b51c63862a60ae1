#include "app/InstanceChannel.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <optional>

#include "files/LocalPath.h"
#include "support/LogCategories.h"

namespace {

const QByteArray kAcknowledgement = QByteArrayLiteral("ok\n");

// The socket file is trusted only when it belongs to this user: in a shared temporary folder
// another user could have put one there.
bool ownedByUser(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.ownerId() == ::getuid();
}

void refuse(QString entry, const char* why) {
    // Written out, so that the line shows the whole name and not the part before the NUL.
    entry.replace(QChar(0), QLatin1String("\\0"));
    qCWarning(lcApp, "refused a handed-over path (%s): %s", why, qPrintable(LocalPath::shown(entry)));
}

// One entry of a message as the file it names, or nothing (refused, with a line on standard
// error).
std::optional<QUrl> fileOf(const QString& entry) {
    QUrl url;
    if (entry.startsWith(QLatin1String("file:"))) {
        url = QUrl(entry, QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile() || !url.path().startsWith(QLatin1Char('/'))) {
            refuse(entry, "not a local file URL");
            return std::nullopt;
        }
    } else if (entry.startsWith(QLatin1Char('/'))) {
        url = QUrl::fromLocalFile(entry);
    } else if (entry.startsWith(QLatin1String("webdav://")) ||
               entry.startsWith(QLatin1String("webdavs://")) || entry.startsWith(QLatin1String("smb://"))) {
        // A share's address, as the command line takes it.
        url = QUrl(entry, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty()) {
            refuse(entry, "not a share address");
            return std::nullopt;
        }
    } else {
        // Taken from the player's folder it would name some other file.
        refuse(entry, "not an absolute path");
        return std::nullopt;
    }
    // The system would read the name only up to the NUL: another file than the one sent.
    if (entry.contains(QChar(0)) || LocalPath::toNative(url).contains('\0')) {
        refuse(entry, "holds a NUL character");
        return std::nullopt;
    }
    return url;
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

bool InstanceChannel::handOver(const QList<QUrl>& files, int timeoutMs) {
    const QString path = socketPath();
    if (!ownedByUser(path)) {
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    QJsonArray message;
    for (const QUrl& file : files) {
        message.append(file.toString(QUrl::FullyEncoded));
    }
    socket.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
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
    delete server_;
    server_ = server;
    connect(server_, &QLocalServer::newConnection, this, &InstanceChannel::accept);
    if (!watch_) {
        // Qt gives no word when its server closes; a look twice a second costs nothing.
        watch_ = new QTimer(this);
        watch_->setInterval(kWatchIntervalMs);
        connect(watch_, &QTimer::timeout, this, &InstanceChannel::watch);
    }
    watch_->start();
    return true;
}

bool InstanceChannel::isListening() const {
    return server_ && server_->isListening();
}

int InstanceChannel::openConnections() const {
    int open = 0;
    for (const QPointer<QLocalSocket>& socket : connections_) {
        open += socket ? 1 : 0;
    }
    return open;
}

qint64 InstanceChannel::bufferedBytes() const {
    qint64 bytes = 0;
    for (const QPointer<QLocalSocket>& socket : connections_) {
        bytes += socket ? socket->bytesAvailable() : 0;
    }
    return bytes;
}

void InstanceChannel::watch() {
    if (isListening()) {
        return;
    }
    qCWarning(lcApp, "the player's socket stopped listening (%s); listening again",
              server_ ? qPrintable(server_->errorString()) : "");
    if (!listen() && QFileInfo::exists(socketPath())) {
        // Another player answers there now (a start made while the socket was gone): it keeps it.
        watch_->stop();
    }
}

void InstanceChannel::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connections_.removeAll(nullptr);
        // The oldest is the likeliest to be idle: a player's hand-over writes as soon as it is in.
        while (connections_.size() >= kMaxConnections) {
            drop(connections_.takeFirst());
        }
        connections_.append(socket);
        // Past this the bytes wait in the system's buffer, and read() sees a full one.
        socket->setReadBufferSize(kMaxMessage);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        QTimer::singleShot(kMessageDeadlineMs, socket, [this, socket] { drop(socket); });
        read(socket);
    }
}

void InstanceChannel::drop(QLocalSocket* socket) {
    if (!socket) {
        return;
    }
    connections_.removeAll(socket);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void InstanceChannel::read(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() >= kMaxMessage) {
            drop(socket);
        }
        return;
    }
    const QByteArray line = socket->readLine();
    const QJsonDocument message = QJsonDocument::fromJson(line);
    if (!message.isArray()) {
        drop(socket);
        return;
    }
    QList<QUrl> files;
    for (const QJsonValue& value : message.array()) {
        if (!value.isString()) {
            continue;
        }
        if (const std::optional<QUrl> file = fileOf(value.toString())) {
            files.append(*file);
        }
    }
    connections_.removeAll(socket);
    socket->disconnect(this);
    socket->write(kAcknowledgement);
    socket->disconnectFromServer();
    emit pathsReceived(files);
}
