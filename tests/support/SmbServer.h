#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

// A real SMB server for tests: Samba's smbd (SMB2 and later) serving a read-only share in a
// temporary folder on 127.0.0.1 at a port of its own, with one user in a password database of
// its own. The user is an account the system has (smbd maps logins to system users), so the
// server needs root, as smbd does.
class SmbServer {
public:
    static inline const QString kUser = QStringLiteral("www-data");
    static inline const QString kPassword = QStringLiteral("open sesame");

    SmbServer();
    ~SmbServer();

    // Why the server cannot run here (not installed, not root); empty when it can.
    static QString unavailableReason();
    // Starts the server and waits (bounded) until it takes connections.
    bool start();
    void stop();
    QString errorText() const { return errorText_; }

    QString shareFolder() const;
    bool put(const QString& relativePath, const QByteArray& bytes) const;
    // smb://www-data@127.0.0.1:port/share/<relativePath>
    QUrl address(const QString& relativePath = QString()) const;

private:
    QTemporaryDir root_;
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
    QString errorText_;
};
