#pragma once

#include "files/File.h"

// A file on the local file system, made from its URL alone: the size is read at
// construction (0 when unreadable); a URL whose path ends with "/" is a folder.
class LocalFile final : public File {
public:
    explicit LocalFile(const QUrl& url);
    static FileRef make(const QUrl& url);
    // The user's documents folder, made on first use.
    static FileRef defaultFolder();

    const QUrl& url() const override { return url_; }
    FileType type() const override { return type_; }
    qint64 fileSize() const override { return fileSize_; }
    FileManagerProtocol& fileManager() const override;

private:
    FileType type_;
    QUrl url_;
    qint64 fileSize_;
};
