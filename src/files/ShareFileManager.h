#pragma once

#include "files/FileManagerProtocol.h"
#include "files/ShareLogins.h"

// A file manager for a kind of network share (WebDAV, SMB): what the login flow needs of it
// beside the usual operations. Its folder operations wait on the network on the calling thread.
class ShareFileManager : public FileManagerProtocol {
public:
    ShareLogins& logins() { return logins_; }
    const ShareLogins& logins() const { return logins_; }
    // The entries of a folder (itself left out); a refused login, a missing folder or a
    // server that cannot be reached is an error (ShareError).
    virtual Result<FileList> list(const QUrl& folder) = 0;

private:
    ShareLogins logins_;
};
