#pragma once

#include <QString>
#include <QUrl>

// How a file on a WebDAV share is named. A share's files have URLs of their own schemes,
// "webdav://user@host:port/path" over HTTP and "webdavs://…" over HTTPS, rather than plain
// http(s) URLs: the file managers are chosen by scheme, and an http URL may just as well be a
// stream libVLC plays by itself. The user is part of the address (two users of one share see
// different files); the password never is: it is kept apart (ShareLogins) and handed to the
// server only when it asks.
namespace WebDavAddress {

inline const QString kScheme = QStringLiteral("webdav");
inline const QString kSecureScheme = QStringLiteral("webdavs");

bool isWebDav(const QUrl& address);
// The http(s) URL requests go to: no user, no password.
QUrl httpAddress(const QUrl& address);
// What the user typed ("http://nas/share", "https://…", "webdav(s)://…", or a bare
// "nas/share") as a share address with the given user, folder form (ends with "/"); an empty
// URL when it names no host.
QUrl fromTyped(const QString& typed, const QString& user);
// The folder holding the address (ends with "/").
QUrl parentFolder(const QUrl& address);

}  // namespace WebDavAddress
