#pragma once

#include <QIODevice>
#include <QUrl>
#include <atomic>
#include <memory>
#include <optional>

#include "files/webdav/WebDavClient.h"
#include "support/Error.h"

class ShareLogins;

// A file on a WebDAV share read with random access. A read that goes on where the last one
// ended (reading front to back, as the hash and a player do; the first read at 0 too), and
// any read of more than kMinFetch, takes its bytes from one ranged GET read as it comes, up to
// the next kStreamLength boundary: the reader gets what has come so far and works on it while
// the rest is on its way, and at most kStreamBuffer wait in memory. A short read elsewhere
// fetches kMinFetch by a GET of its own, and a read within that window is served from it. Reading
// the first N bytes front to back, N a multiple of kStreamLength (the 16 MiB hash), therefore
// asks the server for N bytes and no more.
//
// Reads block the calling thread (a worker's or libVLC's, never the GUI's) for as long as
// the request takes, and fail (-1, errorString() and error() tell why) when the connection
// breaks or stalls for WebDavClient::kStallMSecs. Open, read and destroy it on one thread at
// a time.
class WebDavDevice final : public QIODevice {
public:
    static constexpr qint64 kMinFetch = 64 * 1024;
    static constexpr qint64 kMaxFetch = 8 * 1024 * 1024;
    static constexpr qint64 kStreamLength = 16 * 1024 * 1024;
    static constexpr qint64 kStreamBuffer = 4 * 1024 * 1024;

    // Opened for reading at once; size is the file's size as its listing gave it.
    WebDavDevice(const QUrl& address, qint64 size, const ShareLogins& logins);

    bool isSequential() const override { return false; }
    qint64 size() const override { return size_; }
    // Why the last read failed.
    const std::optional<Error>& error() const { return error_; }
    // Bytes received from the server so far.
    qint64 bytesFetched() const { return fetched_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    bool fetch(qint64 at, qint64 length);
    bool startStream(qint64 at);
    qint64 readStream(char* data, qint64 maxSize);
    void fail(Error error);

    QUrl address_;
    qint64 size_;
    WebDavClient client_;
    QByteArray window_;
    qint64 windowStart_ = 0;
    // The GET read front to back, the position of its next byte and where it ends.
    std::unique_ptr<WebDavClient::Stream> stream_;
    qint64 streamAt_ = 0;
    qint64 streamEnd_ = 0;
    // Where the last read ended: a read from here on goes on front to back.
    qint64 lastEnd_ = 0;
    qint64 fetched_ = 0;
    std::optional<Error> error_;
};
