#pragma once

#include <optional>

#include "files/File.h"

class SmbFileManager;

// A file or folder on an SMB share, "smb://user@host[:port]/share/path" (folders end with
// "/"), read through libsmbclient with random access on the calling thread. libVLC reads it
// through open() (empty playAddress()), so the login never goes into an address.
class SmbFile final : public File {
public:
    struct Known {
        bool folder = false;
        qint64 size = 0;
        qint64 modifiedMSecs = 0;
    };
    SmbFile(SmbFileManager& manager, const QUrl& address, std::optional<Known> known);

    const QUrl& url() const override { return url_; }
    FileType type() const override { return type_; }
    qint64 fileSize() const override { return known_ ? known_->size : 0; }
    FileManagerProtocol& fileManager() const override;
    Result<std::unique_ptr<QIODevice>> open() const override;
    // Size and modification time as the server gives them now (SMB has no entity tag).
    std::optional<SourceStamp> stamp() const override;
    std::optional<SourceStamp> listedStamp() const override;
    bool exists() const override;
    QUrl playAddress() const override { return QUrl(); }

private:
    SmbFileManager& manager_;
    QUrl url_;
    FileType type_;
    std::optional<Known> known_;
};
