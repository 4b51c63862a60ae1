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

bool WebDavDevice::fetch(qint64 at, qint64 length) {
    const QByteArray range = "bytes=" + QByteArray::number(at) + '-' + QByteArray::number(at + length - 1);
    Result<WebDavClient::Response> answer = client_.send("GET", address_, {{"Range", range}});
    if (!answer) {
        error_ = answer.error();
        setErrorString(error_->description());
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
        error_ = ShareError::make(ShareError::changed, address_);
        setErrorString(error_->description());
        return false;
    }
    return true;
}

qint64 WebDavDevice::readData(char* data, qint64 maxSize) {
    const qint64 at = pos();
    if (at >= size_ || maxSize <= 0) return 0;
    const qint64 windowEnd = windowStart_ + window_.size();
    if (at < windowStart_ || at >= windowEnd) {
        const qint64 wanted = std::max(maxSize, kMinFetch);
        qint64 end = at + wanted;
        if (at == windowEnd) end = (end + kReadAhead - 1) / kReadAhead * kReadAhead;
        const qint64 length = std::min({end - at, kMaxFetch, size_ - at});
        if (!fetch(at, length)) return -1;
    }
    const qint64 offset = at - windowStart_;
    const qint64 n = std::min<qint64>(maxSize, window_.size() - offset);
    std::memcpy(data, window_.constData() + offset, size_t(n));
    return n;
}
