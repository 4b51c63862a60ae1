#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// One player per user: the running player listens on a local socket, and a second start hands
// its files and folders over through it instead of opening a window of its own.
//
// The socket is tovalu.sock in XDG_RUNTIME_DIR (private to the user), or tovalu-UID.sock in the
// temporary folder when there is none. A message is one line of JSON: the array of absolute
// paths, possibly empty (the player then only comes to the front); the player answers "ok".
class InstanceChannel : public QObject {
    Q_OBJECT

public:
    explicit InstanceChannel(QObject* parent = nullptr);
    ~InstanceChannel() override;

    static QString socketPath();

    // Hands paths (relative ones are taken from the current folder) to the running player. True
    // once it acknowledged them; false when no player listens or it did not answer within
    // timeoutMs. Blocks; needs no event loop.
    static bool handOver(const QStringList& paths, int timeoutMs = 3000);

    // Starts listening. A socket left behind by a player that died is removed first. False when
    // another player answers on the socket or it cannot be made (this player then runs alone).
    bool listen();
    bool isListening() const;

signals:
    // A second start handed these over (absolute paths).
    void pathsReceived(const QStringList& paths);

private:
    void accept();
    void read(QLocalSocket* socket);

    QLocalServer* server_ = nullptr;
};
