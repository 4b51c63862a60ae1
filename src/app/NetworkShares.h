#pragma once

#include <QObject>
#include <memory>

#include "files/File.h"

class PasswordVault;
class Preferences;
class QWidget;
class ShareConnector;
class ShareLocations;
class ShareLoginDialog;
class SmbFileManager;
class WebDavFileManager;

// The program's network shares: the WebDAV and SMB file managers (registered for its schemes while
// this lives), the keyring, the recent locations and the login flow, and the 打开网络位置
// dialog over them.
class NetworkShares : public QObject {
    Q_OBJECT

public:
    NetworkShares(Preferences& preferences, QObject* parent = nullptr);
    ~NetworkShares() override;

    // Shows the dialog over the owner's window; opened gets the videos the user plays,
    // addToLibrary the share folders the user adds to the library.
    void openLocation(QWidget* owner, std::function<void(const FileList&)> opened,
                      std::function<void(const QUrl&)> addToLibrary = {});
    // The login flow, for whoever opens share addresses on its own; a question about a login
    // comes over the owner's window.
    ShareConnector* connector(QWidget* owner);

signals:
    // Something the user should read (the password could not be kept).
    void notice(const QString& text);

private:
    std::unique_ptr<WebDavFileManager> manager_;
    std::unique_ptr<PasswordVault> vault_;
    std::unique_ptr<SmbFileManager> smb_;
    std::unique_ptr<ShareLocations> locations_;
    std::unique_ptr<ShareLocations> smbLocations_;
    std::unique_ptr<ShareLoginDialog> asker_;
    ShareConnector* connector_;
};
