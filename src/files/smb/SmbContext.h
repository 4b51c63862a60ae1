#pragma once

#include <sys/stat.h>

#include <QUrl>
#include <optional>

#include "support/Error.h"
#include "support/Result.h"

class ShareLogins;
struct SmbFunctions;
struct _SMBCCTX;
struct _SMBCFILE;

// One libsmbclient context (SMB2 or later, no Kerberos, no anonymous fall-back) for one
// share address "smb://user@host[:port]/share/path": the user and password are handed to the
// server by its login callback from ShareLogins, never put into the address. A context is
// not shared between threads: make one where it is used. Calls block the calling thread, at
// most kTimeoutMSecs on a server that stops answering; calls from several threads into
// libsmbclient take turns, since it is not safe to enter from two at once. libsmbclient is
// loaded by the first context (SmbLibrary); where it cannot be, every call fails with
// ShareError::smbUnavailable.
class SmbContext {
public:
    static constexpr int kTimeoutMSecs = 15000;

    SmbContext(const QUrl& address, const ShareLogins& logins);
    ~SmbContext();
    SmbContext(const SmbContext&) = delete;
    SmbContext& operator=(const SmbContext&) = delete;

    struct Entry {
        QString name;
        bool folder = false;
        struct stat st {};
    };
    Result<std::vector<Entry>> list(const QUrl& folder);
    Result<struct stat> stat(const QUrl& address);
    Result<_SMBCFILE*> open(const QUrl& address);
    // Reads at the offset; the bytes read, 0 at the end.
    Result<qint64> read(_SMBCFILE* file, qint64 offset, char* data, qint64 length);
    void close(_SMBCFILE* file);

    // The address libsmbclient is given: no user, no password, no port (set apart).
    static QByteArray pathOf(const QUrl& address);

private:
    // Why a context that could not be made cannot be used.
    Error unusable(const QUrl& address) const;
    Error failure(const QUrl& address, int error) const;

    // nullptr when libsmbclient cannot be loaded: every call then fails with smbUnavailable.
    const SmbFunctions* smb_ = nullptr;
    _SMBCCTX* context_ = nullptr;
    QUrl address_;
    const ShareLogins& logins_;
    bool passwordKnown_ = false;
};
