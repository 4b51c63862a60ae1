/*
 * Serves QIODevice reads from one open SMB file, through an SmbContext of its own that lives as
 * long as the device.
 */
#include "files/smb/SmbDevice.h"

#include "files/smb/SmbContext.h"

SmbDevice::SmbDevice(const QUrl& address, qint64 size, const ShareLogins& logins)
    : context_(std::make_unique<SmbContext>(address, logins)), size_(size) {
    Result<_SMBCFILE*> opened = context_->open(address);
    if (!opened) {
        error_ = opened.error();
        setErrorString(error_->description());
        return;
    }
    file_ = opened.value();
    // Unbuffered, so QIODevice keeps no read-ahead of its own and pos() in readData() is the
    // offset of the bytes wanted.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

SmbDevice::~SmbDevice() {
    context_->close(file_);
}

qint64 SmbDevice::readData(char* data, qint64 maxSize) {
    const qint64 at = pos();
    if (at >= size_ || maxSize <= 0) return 0;
    // Never asks beyond the size given at construction: with size 1000 and position 900, a request
    // for 4096 bytes becomes 100. QIODevice moves the position on afterwards.
    const Result<qint64> got = context_->read(file_, at, data, std::min(maxSize, size_ - at));
    if (!got) {
        error_ = got.error();
        setErrorString(error_->description());
        return -1;
    }
    return got.value();
}
