#pragma once

#include <optional>

#include "files/File.h"
#include "files/webdav/WebDavListing.h"

class WebDavFileManager;

// A file or folder on a WebDAV share (see WebDavAddress for its URL). Made by its manager,
// from a listing (size, time and tag known) or from its address alone; either way stamp(),
// exists() and open() ask the server afresh. libVLC reads it through open() (playAddress()
// is empty: the player's media layer reads the File), so the password never appears in an
// address libVLC logs.
class WebDavFile final : public File {
public:
    WebDavFile(WebDavFileManager& manager, const QUrl& address, std::optional<WebDavEntry> listed);

    const QUrl& url() const override { return url_; }
    FileType type() const override { return type_; }
    qint64 fileSize() const override { return listed_ ? listed_->size : 0; }
    FileManagerProtocol& fileManager() const override;
    // Asks the server for the file's size first (one PROPFIND), so that a missing file, a
    // refused login or a bad certificate is told here rather than at the first read.
    Result<std::unique_ptr<QIODevice>> open() const override;
    // Size, modification time and entity tag as the server gives them now.
    std::optional<SourceStamp> stamp() const override;
    std::optional<SourceStamp> listedStamp() const override;
    bool exists() const override;
    QUrl playAddress() const override { return QUrl(); }

    // The entry as the server gives it now.
    Result<WebDavEntry> describe() const;
    // The entry this file was made from, when a listing made it.
    const std::optional<WebDavEntry>& listed() const { return listed_; }

private:
    WebDavFileManager& manager_;
    QUrl url_;
    FileType type_;
    std::optional<WebDavEntry> listed_;
};
