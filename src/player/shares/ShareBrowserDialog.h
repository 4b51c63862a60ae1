#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>
#include <vector>

#include "files/File.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class ShareConnector;
class ShareFolderModel;
class ShareLocations;

// 打开网络位置: an address (http(s):// for WebDAV, smb:// for SMB) (the recent ones offered), a user and a
// password, then the share's folders to walk through and its videos to play. Listing goes through the
// connector (on a worker; the dialog only shows what comes back), which asks again for a refused password and
// remembers the location once it lists. Playing a video plays it and the folder's videos after
// it; playing with nothing chosen plays the whole folder.
class ShareBrowserDialog : public QDialog {
    Q_OBJECT

public:
    // locations: the recent ones of each kind of share, offered in the address field.
    ShareBrowserDialog(ShareConnector& connector, std::vector<ShareLocations*> locations, QWidget* parent);

    using ChosenCallBack = std::function<void(const FileList&)>;
    using FolderCallBack = std::function<void(const QUrl&)>;
    // Opens the dialog over the owner's window; chosen gets the videos to play, addToLibrary
    // the folder shown when the user adds it to the library (no button without it).
    static void present(QWidget* owner, ShareConnector& connector, std::vector<ShareLocations*> locations,
                        ChosenCallBack chosen, FolderCallBack addToLibrary = {});

    // The folder shown, empty before the first listing.
    const QUrl& folder() const { return folder_; }
    ShareFolderModel* model() const { return model_; }

    // Lists the address and user typed in the fields.
    void connectToTyped();
    // Lists a folder of the share already open.
    void openFolder(const QUrl& folder);
    // The videos the play button plays now.
    FileList chosenVideos() const;
    void setAddToLibrary(FolderCallBack add);

signals:
    // A listing came back (or failed: the status line says why).
    void listingFinished(bool ok);

private:
    void fillRecent();
    void recentChosen(int index);
    void setBusy(bool busy, const QString& status = QString());
    void showListing(const QUrl& folder, const Result<FileList>& result);
    void activated(const QModelIndex& index);

    ShareConnector& connector_;
    std::vector<ShareLocations*> locations_;
    QComboBox* address_;
    QLineEdit* user_;
    QLineEdit* password_;
    QPushButton* connect_;
    QPushButton* up_;
    QLabel* path_;
    QListView* list_;
    QLabel* status_;
    QPushButton* play_;
    QPushButton* addToLibrary_;
    FolderCallBack add_;
    ShareFolderModel* model_;
    QUrl folder_;
};
