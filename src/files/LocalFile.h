#pragma once

#include "files/File.h"

// A file on the local file system, made from its URL alone: the size is read at
// construction (0 when unreadable); a URL whose path ends with "/" is a folder. Its path is
// used as bytes throughout (LocalPath), so a name that is not UTF-8 reads like any other.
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
    // A regular file (random access) or a block device; special files are refused without
    // waiting on them (PathAccess).
    Result<std::unique_ptr<QIODevice>> open() const override;
    // Size and modification time of a regular file, links followed.
    std::optional<SourceStamp> stamp() const override;
    bool exists() const override;
    QUrl playAddress() const override { return url_; }

private:
    FileType type_;
    QUrl url_;
    qint64 fileSize_;
};
