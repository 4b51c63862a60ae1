#pragma once

#include <QObject>

#include "files/ShareFileManager.h"
#include "files/webdav/WebDavListing.h"

// The files of WebDAV shares, for the "webdav" and "webdavs" schemes (register it for both
// where the program starts). Listing a folder is one PROPFIND of depth 1 waited for on the
// calling thread: call the folder operations from a worker. The passwords of the shares in
// use are kept in its logins(); nothing here stores them. Nothing is ever written to a share.
class WebDavFileManager final : public ShareFileManager {
public:
    // The entries of a folder (itself left out), in the server's order; a refused login, a
    // bad certificate, a missing folder or an unreadable answer is an error.
    Result<FileList> list(const QUrl& folder) override;
    // The entry for one address (PROPFIND of depth 0).
    Result<WebDavEntry> describe(const QUrl& address) const;

    // The share browser over the owner's window, filled by the widget layer: start is the
    // folder to show first, done gets the chosen files (or nothing when cancelled).
    using PickDialogCallBack = std::function<void(QWidget* owner, const std::optional<QUrl>& start,
                                                  std::function<void(std::optional<FileList>)> done)>;
    void setPickDialog(PickDialogCallBack dialog) { pickDialog_ = std::move(dialog); }

    FileRef fileWithUrl(const QUrl& url) override;
    void contentsOfFolder(const File& folder, const FilesCompletion& completion) override;
    void danmakuFiles(const File& folder, const FilesCompletion& completion) override;
    void subtitleFiles(const File& folder, const FilesCompletion& completion) override;
    // The danmaku or subtitle files in the media's folder whose names hold the media's name
    // without its extension, from one listing of that folder.
    void companionFiles(const File& media, CompanionKind kind, const FilesCompletion& completion) override;
    void pickFiles(const std::optional<FileRef>& initialFolder, QWidget* owner, URLFilterType filter,
                   bool includeAll, const FilesCompletion& completion) override;

private:
    PickDialogCallBack pickDialog_;
};
