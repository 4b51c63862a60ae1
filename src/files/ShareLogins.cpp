/*
 * Keeps passwords in a hash under a key made from the address, holding one mutex for each access.
 */
#include "files/ShareLogins.h"

QString ShareLogins::keyOf(const QUrl& address) {
    return QStringLiteral("%1://%2@%3:%4")
        .arg(address.scheme().toLower(), address.userName(), address.host().toLower())
        .arg(address.port());
}

void ShareLogins::setPassword(const QUrl& address, const QString& password) {
    std::lock_guard lock(mutex_);
    passwords_.insert(keyOf(address), password);
}

void ShareLogins::forget(const QUrl& address) {
    std::lock_guard lock(mutex_);
    passwords_.remove(keyOf(address));
}

std::optional<QString> ShareLogins::password(const QUrl& address) const {
    std::lock_guard lock(mutex_);
    const auto found = passwords_.constFind(keyOf(address));
    if (found == passwords_.constEnd()) return std::nullopt;
    // The string is copied out while the lock is still held.
    return *found;
}
