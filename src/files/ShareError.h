#pragma once

#include <QString>
#include <QUrl>

#include "support/Error.h"

// Why a file on a network share could not be listed or read. The description names the share
// as the user typed it (never with a password) and says what to do where there is something
// to do.
class ShareError {
public:
    static inline const QString domain = QStringLiteral("ShareError");

    enum Code {
        unreachable = 1,           // no answer, refused, or the connection broke off
        passwordNeeded = 2,        // the server asks for a login and none is known for it
        authenticationFailed = 3,  // the server refused the user and password it was given
        badCertificate = 4,        // HTTPS, and the server's certificate is not trusted
        notFound = 5,
        serverError = 6,     // any other refusal
        badAnswer = 7,       // an answer that cannot be read (a listing that is no listing)
        changed = 8,         // the file changed or shrank while it was read
        smbUnavailable = 9,  // the SMB client library (libsmbclient) cannot be loaded
    };

    // detail is the system's or the server's own wording, added where it helps.
    static Error make(Code code, const QUrl& address, const QString& detail = QString());
    // The address as shown to the user, as http(s) for a WebDAV share: no password, no query.
    static QString shown(const QUrl& address);
};
