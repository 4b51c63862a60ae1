#pragma once

#include <QString>
#include <QUrl>
#include <vector>

#include "storage/Preferences.h"

class Store;

// A share the user opened: its address and user. Never a password: that is the keyring's.
struct ShareLocation {
    QUrl address;  // the share folder, e.g. webdav://nas:8080/anime/ (no user, no password)
    QString user;
    bool operator==(const ShareLocation&) const = default;
};

// The shares opened lately, most recent first, kept in the store under a login-info key
// (webDavLoginInfo for WebDAV) as a JSON array of {"address", "user"}. Whatever is stored
// that is not such an entry is skipped; a password found in a stored address is dropped.
class ShareLocations {
public:
    static constexpr int kKept = 8;

    ShareLocations(Store& store, KeyName key);

    std::vector<ShareLocation> recent() const;
    // Puts the location first (once), keeping at most kKept.
    void remember(const ShareLocation& location);
    void forget(const ShareLocation& location);

private:
    void write(const std::vector<ShareLocation>& locations);

    Store& store_;
    QString key_;
};
