/*
 * Puts together what opening a network share takes and makes the file managers known by address
 * scheme for as long as this object lives. One connector and one login dialog serve both WebDAV
 * and SMB, and each kind keeps its own list of locations.
 */
#include "app/NetworkShares.h"

#include "files/FileManagers.h"
#include "files/KeychainVault.h"
#include "files/smb/SmbFileManager.h"
#include "files/webdav/WebDavAddress.h"
#include "files/webdav/WebDavFileManager.h"
#include "player/shares/ShareBrowserDialog.h"
#include "player/shares/ShareLoginDialog.h"
#include "session/ShareConnector.h"
#include "storage/Preferences.h"
#include "storage/ShareLocations.h"

NetworkShares::NetworkShares(Preferences& preferences, QObject* parent)
    : QObject(parent),
      manager_(std::make_unique<WebDavFileManager>()),
      vault_(std::make_unique<KeychainVault>()),
      smb_(std::make_unique<SmbFileManager>()),
      locations_(std::make_unique<ShareLocations>(preferences.store(), KeyName::webDavLoginInfo)),
      smbLocations_(std::make_unique<ShareLocations>(preferences.store(), KeyName::smbLoginInfo)),
      asker_(std::make_unique<ShareLoginDialog>()),
      connector_(new ShareConnector(*manager_, *vault_, *locations_, *asker_, this)) {
    // Both WebDAV schemes lead to the same manager.
    FileManagers::registerManager(WebDavAddress::kScheme, *manager_);
    FileManagers::registerManager(WebDavAddress::kSecureScheme, *manager_);
    FileManagers::registerManager(QStringLiteral("smb"), *smb_);
    // The connector was built for WebDAV; SMB joins it as a further kind.
    connector_->addKind(QStringLiteral("smb"), *smb_, *smbLocations_);
    connect(connector_, &ShareConnector::notice, this, &NetworkShares::notice);
}

NetworkShares::~NetworkShares() {
    // Runs before the members are destroyed, so no scheme still leads to a manager that is gone.
    FileManagers::unregisterManager(WebDavAddress::kScheme);
    FileManagers::unregisterManager(WebDavAddress::kSecureScheme);
    FileManagers::unregisterManager(QStringLiteral("smb"));
}

void NetworkShares::openLocation(QWidget* owner, std::function<void(const FileList&)> opened,
                                 std::function<void(const QUrl&)> addToLibrary) {
    // The login dialog is shared, so its owner is set anew on each call; the latest caller's
    // window holds.
    asker_->setOwner(owner);
    ShareBrowserDialog::present(owner, *connector_, {locations_.get(), smbLocations_.get()},
                                std::move(opened), std::move(addToLibrary));
}

ShareConnector* NetworkShares::connector(QWidget* owner) {
    asker_->setOwner(owner);
    return connector_;
}
