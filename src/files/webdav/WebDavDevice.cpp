#include "files/webdav/WebDavDevice.h"

#include <algorithm>
#include <cstring>

#include "files/ShareError.h"

WebDavDevice::WebDavDevice(const QUrl& address, qint64 size, const ShareLogins& logins)
    : address_(address), size_(size), client_(logins) {
    // Unbuffered: QIODevice's own buffer would read ahead of what was asked and keep a second
    // copy of the window.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void WebDavDevice::fail(Error error) {
    error_ = std::move(error);
    setErrorString(error_->description());
}

bool WebDavDevice::startStream(qint64 at) {
    stream_.reset();
    const qint64 end = std::min(size_, (at / kStreamLength + 1) * kStreamLength);
    const QByteArray range = "bytes=" + QByteArray::number(at) + '-' + QByteArray::number(end - 1);
    Result<std::unique_ptr<WebDavClient::Stream>> opened =
        client_.stream(address_, {{"Range", range}}, kStreamBuffer);
    if (!opened) {
        fail(opened.error());
        return false;
    }
    if (opened.value()->status() != 206 && at != 0) {
        // A server that ignores ranges would send the file from its start: read by windows.
        return false;
    }
    stream_ = std::move(opened.value());
    streamAt_ = at;
    streamEnd_ = stream_->status() == 206 ? end : size_;
    return true;
}

qint64 WebDavDevice::readStream(char* data, qint64 maxSize) {
    const qint64 got = stream_->read(data, std::min(maxSize, streamEnd_ - streamAt_));
    if (got <= 0) {
        // Ended early: the listing promised more than the server now has.
        fail(got < 0 && stream_->error() ? *stream_->error()
                                         : ShareError::make(ShareError::changed, address_));
        stream_.reset();
        return -1;
    }
    fetched_ += got;
    streamAt_ += got;
    if (streamAt_ >= streamEnd_) stream_.reset();
    return got;
}

bool WebDavDevice::fetch(qint64 at, qint64 length) {
    const QByteArray range = "bytes=" + QByteArray::number(at) + '-' + QByteArray::number(at + length - 1);
    Result<WebDavClient::Response> answer = client_.send("GET", address_, {{"Range", range}});
    if (!answer) {
        fail(answer.error());
        return false;
    }
    WebDavClient::Response& response = answer.value();
    fetched_ += response.body.size();
    if (response.status == 206) {
        window_ = std::move(response.body);
    } else {
        // A server that ignores ranges sends the whole file; the wanted part is in it.
        window_ = response.body.mid(at, length);
    }
    windowStart_ = at;
    if (window_.isEmpty()) {
        // The listing promised more than the server now has.
        fail(ShareError::make(ShareError::changed, address_));
        return false;
    }
    return true;
}

qint64 WebDavDevice::readData(char* data, qint64 maxSize) {
    const qint64 at = pos();
    if (at >= size_ || maxSize <= 0) return 0;
    const qint64 windowEnd = windowStart_ + window_.size();
    if (at >= windowStart_ && at < windowEnd) {
        const qint64 n = std::min<qint64>(maxSize, windowEnd - at);
        std::memcpy(data, window_.constData() + (at - windowStart_), size_t(n));
        lastEnd_ = at + n;
        return n;
    }
    if (stream_ && at == streamAt_) {
        const qint64 n = readStream(data, maxSize);
        if (n > 0) lastEnd_ = at + n;
        return n;
    }
    // libVLC asks for far more than it needs at once: a long read takes what has come so far.
    if (at == lastEnd_ || maxSize > kMinFetch) {
        if (startStream(at)) {
            const qint64 n = readStream(data, maxSize);
            if (n > 0) lastEnd_ = at + n;
            return n;
        }
        if (error_) return -1;
    }
    const qint64 length = std::min({std::max(maxSize, kMinFetch), kMaxFetch, size_ - at});
    if (!fetch(at, length)) return -1;
    const qint64 n = std::min<qint64>(maxSize, window_.size());
    std::memcpy(data, window_.constData(), size_t(n));
    lastEnd_ = at + n;
    return n;
}
