#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>
#include <memory>

#include "support/Result.h"

class QNetworkAccessManager;
class QThread;
class ShareLogins;

// Requests to a WebDAV server, each waited for on the calling thread (a worker's, or
// libVLC's while it reads): the caller's thread is blocked, never the GUI's event loop. The
// login comes from ShareLogins when the server asks for one (Basic or Digest, as the server
// says), once per request: refused again, the request fails with
// ShareError::authenticationFailed. HTTPS trusts the system's certificates and nothing else.
// A server that stops answering fails the request after kStallMSecs without a byte.
//
// One client serves one thread at a time; it keeps its connection to the server between
// requests. Made and destroyed on any thread, used from whichever thread called it last.
class WebDavClient {
public:
    static constexpr int kStallMSecs = 15000;

    struct Response {
        int status = 0;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray header(const QByteArray& name) const;
    };
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    explicit WebDavClient(const ShareLogins& logins);
    ~WebDavClient();
    WebDavClient(const WebDavClient&) = delete;
    WebDavClient& operator=(const WebDavClient&) = delete;

    // Sends the request for the share address (webdav:// or webdavs://) and waits for its
    // whole answer. A status of 400 or more is an error with a readable description, as is
    // every failure of the connection; a successful answer is returned as it came.
    Result<Response> send(const QByteArray& verb, const QUrl& address, const Headers& headers = {},
                          const QByteArray& body = {});

private:
    QNetworkAccessManager& manager();

    const ShareLogins& logins_;
    std::unique_ptr<QNetworkAccessManager> manager_;
    QThread* managerThread_ = nullptr;
};
