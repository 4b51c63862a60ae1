/*
 * Converts between what a user types, the share addresses used inside the program and the http(s)
 * URLs that requests go to.
 */
#include "files/webdav/WebDavAddress.h"

namespace WebDavAddress {

bool isWebDav(const QUrl& address) {
    const QString scheme = address.scheme().toLower();
    return scheme == kScheme || scheme == kSecureScheme;
}

QUrl httpAddress(const QUrl& address) {
    QUrl http = address.adjusted(QUrl::RemoveUserInfo);
    http.setScheme(address.scheme().toLower() == kSecureScheme ? QStringLiteral("https")
                                                               : QStringLiteral("http"));
    return http;
}

QUrl fromTyped(const QString& typed, const QString& user) {
    QString text = typed.trimmed();
    // Has to come before parsing: a bare "nas/share" would be read as a relative path without a
    // host.
    if (!text.contains(QLatin1String("://"))) text.prepend(QStringLiteral("http://"));
    QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == kSecureScheme) {
        url.setScheme(kSecureScheme);
    } else if (scheme == QLatin1String("http") || scheme == kScheme) {
        url.setScheme(kScheme);
    } else {
        return QUrl();
    }
    if (!url.isValid() || url.host().isEmpty()) return QUrl();
    url.setPassword(QString());
    // A user typed in the address counts unless one is given apart.
    if (!user.isEmpty()) url.setUserName(user);
    url.setQuery(QString());
    url.setFragment(QString());
    if (!url.path().endsWith(QLatin1Char('/'))) url.setPath(url.path() + QLatin1Char('/'));
    return url;
}

// "/films/show/" gives "/films/".
QUrl parentFolder(const QUrl& address) {
    QString path = address.path();
    if (path.endsWith(QLatin1Char('/'))) path.chop(1);
    QUrl parent = address;
    parent.setPath(path.left(path.lastIndexOf(QLatin1Char('/')) + 1));
    // The root has no parent: "/" is cut down to an empty path, and this makes it "/" again.
    if (parent.path().isEmpty()) parent.setPath(QStringLiteral("/"));
    return parent;
}

}  // namespace WebDavAddress
