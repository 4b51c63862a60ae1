#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>
#include <memory>
#include <optional>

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

    struct Pending;
    // The body of a GET, read as it comes: a thread of Qt's own receives the bytes while the
    // caller works on the first ones, at most bufferBytes ahead of what was read. Used on the
    // thread that made it, while its client lives.
    class Stream {
    public:
        ~Stream();
        Stream(const Stream&) = delete;
        Stream& operator=(const Stream&) = delete;
        int status() const;
        // Up to maxSize bytes, waiting for at least one: 0 once the body has ended, -1 when
        // the connection broke or stalled (error() says why).
        qint64 read(char* data, qint64 maxSize);
        const std::optional<Error>& error() const { return error_; }

    private:
        friend class WebDavClient;
        explicit Stream(std::unique_ptr<Pending> pending);
        std::unique_ptr<Pending> pending_;
        std::optional<Error> error_;
    };
    // Sends a GET and waits for its answer's head only; a failure is told as send() tells it.
    Result<std::unique_ptr<Stream>> stream(const QUrl& address, const Headers& headers, qint64 bufferBytes);

private:
    QNetworkAccessManager& manager();
    std::unique_ptr<Pending> start(const QByteArray& verb, const QUrl& address, const Headers& headers,
                                   const QByteArray& body, qint64 bufferBytes);

    const ShareLogins& logins_;
    std::unique_ptr<QNetworkAccessManager> manager_;
    QThread* managerThread_ = nullptr;
};
