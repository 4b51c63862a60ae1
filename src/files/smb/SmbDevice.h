#pragma once

#include <QIODevice>
#include <QUrl>
#include <memory>
#include <optional>

#include "support/Error.h"

class ShareLogins;
class SmbContext;
struct _SMBCFILE;

// A file on an SMB share read with random access, each read going to the server at the
// device's position (libsmbclient reads ahead itself). Reads block the calling thread and fail
// (-1; errorString() and error() tell why) when the server goes away. Open, read and destroy it
// on one thread at a time.
class SmbDevice final : public QIODevice {
public:
    // Opens the file; error() tells why when isOpen() is false.
    SmbDevice(const QUrl& address, qint64 size, const ShareLogins& logins);
    ~SmbDevice() override;

    bool isSequential() const override { return false; }
    qint64 size() const override { return size_; }
    const std::optional<Error>& error() const { return error_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::unique_ptr<SmbContext> context_;
    _SMBCFILE* file_ = nullptr;
    qint64 size_;
    std::optional<Error> error_;
};
