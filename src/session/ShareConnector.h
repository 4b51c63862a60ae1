#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <functional>
#include <optional>

#include "files/File.h"

class PasswordVault;
class ShareLocations;
class ShareLoginAsker;
class ShareFileManager;

// Logs in to a network share (WebDAV, SMB) and lists its folders, widget-free. The password comes from the
// user's typing, else the keyring, else the user is asked (and told why when there is no
// keyring); it is handed to the file manager's in-memory logins and, once the server took it,
// to the keyring. A refused password is asked for again once; refused twice, the listing
// fails with the server's refusal. A share that listed is remembered (address and user only)
// among the recent locations. The listing runs on a worker; completions come on the GUI
// thread while this lives.
class ShareConnector : public QObject {
    Q_OBJECT

public:
    // The manager and recent locations serve every scheme not added apart.
    ShareConnector(ShareFileManager& manager, PasswordVault& vault, ShareLocations& locations,
                   ShareLoginAsker& asker, QObject* parent = nullptr);
    // Another kind of share, for the URLs of its scheme, with its own recent locations.
    void addKind(const QString& scheme, ShareFileManager& manager, ShareLocations& locations);

    using ListedCallBack = std::function<void(const Result<FileList>&)>;
    // Lists the folder (a webdav(s):// address with its user). A typed password is tried
    // first and replaces any kept one when the server takes it.
    void open(const QUrl& folder, const std::optional<QString>& typedPassword, ListedCallBack done);
    // Lists a folder of a share already opened, asking for the password only if the server
    // wants one it has not been given.
    void list(const QUrl& folder, ListedCallBack done);

    using UnlockedCallBack = std::function<void(const Result<QList<QUrl>>&)>;
    // Makes the shares of the addresses (files or folders, from the recent files, the command
    // line or the library) ready to read, whatever was opened this run: a share whose password
    // is not known yet gets the keyring's, and the user is asked only when the keyring has none
    // or the server refuses it. An address without a user takes the one its share was last
    // opened with. Local addresses pass untouched. done gets the addresses to read (with their
    // users), or the error of the first share that could not be opened.
    void unlock(const QList<QUrl>& urls, UnlockedCallBack done);

    // The keyring's key for a share's login.
    static QString vaultKey(const QUrl& share);

signals:
    // Something the user should read that did not stop the listing (the password could not
    // be kept).
    void notice(const QString& text);

private:
    struct Attempt {
        QUrl folder;
        bool storeOnSuccess = false;
        bool askedAgain = false;
        QString why;  // why there is nothing kept, told whenever the user is asked
        ListedCallBack done;
    };
    void attempt(Attempt a);
    void ask(Attempt a, bool again);
    void listed(Attempt a, const Result<FileList>& result);
    bool isShare(const QUrl& url) const;
    QUrl withKnownUser(const QUrl& url) const;
    void unlockNext(QList<QUrl> pending, QList<QUrl> ready, UnlockedCallBack done);
    ShareFileManager& managerFor(const QUrl& url) const;
    ShareLocations& locationsFor(const QUrl& url) const;

    ShareFileManager& manager_;
    PasswordVault& vault_;
    ShareLocations& locations_;
    QHash<QString, std::pair<ShareFileManager*, ShareLocations*>> kinds_;
    ShareLoginAsker& asker_;
    // The shares unlock() found readable this run (by ShareLogins::keyOf).
    QSet<QString> opened_;
};
