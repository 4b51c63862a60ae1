#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QLocalServer;
class QLocalSocket;
class QTimer;

// One player per user: the running player listens on a local socket, and a second start hands
// its files and folders over through it instead of opening a window of its own.
//
// The socket is tovalu.sock in XDG_RUNTIME_DIR (private to the user), or tovalu-UID.sock in the
// temporary folder when there is none. A message is one line of JSON: the array of files and
// folders as file URLs (every byte of a name that is not UTF-8 kept percent-encoded), possibly
// empty (the player then only comes to the front); the player answers "ok". A plain absolute
// path is taken too; a relative one, or one holding a NUL, is refused with a line on standard
// error, as the player's own folder says nothing about where the sender ran.
//
// Whatever connects is bounded: at most kMaxConnections at once (a new one closes the oldest),
// kMaxMessage bytes buffered for each, kMessageDeadlineMs to deliver its line. Should the server
// stop listening all the same (the process ran out of file handles, and Qt closes the server
// and removes its socket), it listens again as soon as it can.
class InstanceChannel : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxConnections = 8;
    static constexpr qint64 kMaxMessage = 4 * 1024 * 1024;
    static constexpr int kMessageDeadlineMs = 10000;
    static constexpr int kWatchIntervalMs = 500;

    explicit InstanceChannel(QObject* parent = nullptr);
    ~InstanceChannel() override;

    static QString socketPath();

    // Hands files (local file URLs, absolute) to the running player. True once it acknowledged
    // them; false when no player listens or it did not answer within timeoutMs. Blocks; needs no
    // event loop.
    static bool handOver(const QList<QUrl>& files, int timeoutMs = 3000);

    // Starts listening. A socket left behind by a player that died is removed first. False when
    // another player answers on the socket or it cannot be made (this player then runs alone).
    bool listen();
    bool isListening() const;

    // What the connections hold now: how many are open and the bytes they have buffered.
    int openConnections() const;
    qint64 bufferedBytes() const;

signals:
    // A second start handed these over (local file URLs, absolute).
    void pathsReceived(const QList<QUrl>& files);

private:
    void accept();
    void read(QLocalSocket* socket);
    void drop(QLocalSocket* socket);
    void watch();

    QLocalServer* server_ = nullptr;
    QTimer* watch_ = nullptr;
    // Oldest first.
    QList<QPointer<QLocalSocket>> connections_;
};
