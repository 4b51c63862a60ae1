#pragma once

#include "files/ShareFileManager.h"
#include "files/URLFilterType.h"

// The files of SMB shares (SMB2 or later), for the "smb" scheme, through libsmbclient. Folder
// operations wait on the server on the calling thread: call them from a worker. Nothing is
// ever written to a share.
class SmbFileManager final : public ShareFileManager {
public:
    Result<FileList> list(const QUrl& folder) override;

    FileRef fileWithUrl(const QUrl& url) override;
    void contentsOfFolder(const File& folder, const FilesCompletion& completion) override;
    void danmakuFiles(const File& folder, const FilesCompletion& completion) override;
    void subtitleFiles(const File& folder, const FilesCompletion& completion) override;
    void companionFiles(const File& media, CompanionKind kind, const FilesCompletion& completion) override;
    // Shares are browsed in the 打开网络位置 dialog, not here.
    void pickFiles(const std::optional<FileRef>&, QWidget*, URLFilterType, bool,
                   const FilesCompletion&) override {}
};
