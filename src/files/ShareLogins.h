#pragma once

#include <QHash>
#include <QString>
#include <QUrl>
#include <mutex>
#include <optional>

// The passwords of the shares in use, in memory only and only while the program runs: whoever
// knows one (the keyring, or the user asked in the open dialog) puts it here before the
// share's files are read, and every reader takes it from here, on any thread. Nothing here is
// ever written anywhere. A share is its scheme, host and port; a user is named in the file's
// own address, so two users of one share keep two passwords.
class ShareLogins {
public:
    void setPassword(const QUrl& address, const QString& password);
    void forget(const QUrl& address);
    // The password for the address's share and user; none when nobody gave one.
    std::optional<QString> password(const QUrl& address) const;

    // The key a login is kept under: scheme, user, host and port, lower-case.
    static QString keyOf(const QUrl& address);

private:
    mutable std::mutex mutex_;
    QHash<QString, QString> passwords_;
};
