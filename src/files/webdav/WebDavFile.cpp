/*
 * Answers for one WebDAV address in two ways: open(), stamp() and exists() go through describe(),
 * which asks the manager anew on each call, while listedStamp() answers from the entry kept at
 * construction, without a request.
 */
#include "files/webdav/WebDavFile.h"

#include "files/webdav/WebDavDevice.h"
#include "files/webdav/WebDavFileManager.h"

// Without a listed entry the address decides: a path ending in "/" is a folder, any other a file.
// type_ reads listed before listed_ moves it away, which relies on type_ being declared ahead of
// listed_ in the class.
WebDavFile::WebDavFile(WebDavFileManager& manager, const QUrl& address, std::optional<WebDavEntry> listed)
    : manager_(manager),
      url_(address),
      type_((listed ? listed->folder : address.path().endsWith(QLatin1Char('/'))) ? FileType::folder
                                                                                  : FileType::file),
      listed_(std::move(listed)) {}

FileManagerProtocol& WebDavFile::fileManager() const {
    return manager_;
}

Result<WebDavEntry> WebDavFile::describe() const {
    return manager_.describe(url_);
}

Result<std::unique_ptr<QIODevice>> WebDavFile::open() const {
    const Result<WebDavEntry> entry = describe();
    if (!entry) return entry.error();
    return std::unique_ptr<QIODevice>(
        std::make_unique<WebDavDevice>(url_, entry.value().size, manager_.logins()));
}

std::optional<SourceStamp> WebDavFile::stamp() const {
    const Result<WebDavEntry> entry = describe();
    if (!entry || entry.value().folder) return std::nullopt;
    return SourceStamp{entry.value().size, entry.value().modifiedMSecs, entry.value().tag};
}

std::optional<SourceStamp> WebDavFile::listedStamp() const {
    if (!listed_ || listed_->folder) return std::nullopt;
    return SourceStamp{listed_->size, listed_->modifiedMSecs, listed_->tag};
}

bool WebDavFile::exists() const {
    return describe().ok();
}
