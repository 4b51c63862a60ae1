/*
 * Lets the user connect to a network folder, browse it and choose videos to play or a folder to
 * add to the library. A typed address goes through connectToTyped() and a step up or down through
 * openFolder(); both ask the connector and end in showListing(), which takes over the new folder
 * when the listing succeeded. folder_ is the state the rest depends on: setBusy() derives the
 * buttons and the path text from it. present() opens the dialog without blocking and passes on the
 * chosen videos once it is accepted.
 */
#include "player/shares/ShareBrowserDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "files/ShareError.h"
#include "files/URLFilterType.h"
#include "files/webdav/WebDavAddress.h"
#include "player/shares/ShareFolderModel.h"
#include "session/ShareConnector.h"
#include "storage/ShareLocations.h"

ShareBrowserDialog::ShareBrowserDialog(ShareConnector& connector, std::vector<ShareLocations*> locations,
                                       QWidget* parent)
    : QDialog(parent),
      connector_(connector),
      locations_(std::move(locations)),
      address_(new QComboBox(this)),
      user_(new QLineEdit(this)),
      password_(new QLineEdit(this)),
      connect_(new QPushButton(tr("连接"), this)),
      up_(new QPushButton(tr("上一级"), this)),
      path_(new QLabel(this)),
      list_(new QListView(this)),
      status_(new QLabel(this)),
      model_(new ShareFolderModel(this)) {
    setWindowTitle(tr("打开网络位置"));
    resize(640, 520);
    address_->setEditable(true);
    address_->setObjectName(QStringLiteral("shareAddress"));
    address_->lineEdit()->setPlaceholderText(tr("例如 https://nas.local/dav/"));
    address_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    user_->setObjectName(QStringLiteral("shareUser"));
    password_->setObjectName(QStringLiteral("sharePassword"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setPlaceholderText(tr("已保存或不需要时留空"));

    auto* form = new QFormLayout;
    form->addRow(tr("地址"), address_);
    form->addRow(tr("用户名"), user_);
    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(password_, 1);
    passwordRow->addWidget(connect_);
    form->addRow(tr("密码"), passwordRow);

    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(up_);
    pathRow->addWidget(path_, 1);
    path_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    list_->setModel(model_);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setUniformItemSizes(true);  // a folder of thousands lays out at once
    list_->setObjectName(QStringLiteral("shareEntries"));
    status_->setWordWrap(true);
    status_->setObjectName(QStringLiteral("shareStatus"));

    auto* buttons = new QDialogButtonBox(this);
    play_ = buttons->addButton(tr("播放"), QDialogButtonBox::AcceptRole);
    // The action role triggers neither accepted nor rejected, so adding a folder leaves the dialog
    // open for more.
    addToLibrary_ = buttons->addButton(tr("添加到媒体库"), QDialogButtonBox::ActionRole);
    addToLibrary_->setObjectName(QStringLiteral("shareAddToLibrary"));
    addToLibrary_->hide();
    buttons->addButton(QDialogButtonBox::Cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(pathRow);
    layout->addWidget(list_, 1);
    layout->addWidget(status_);
    layout->addWidget(buttons);

    connect(connect_, &QPushButton::clicked, this, &ShareBrowserDialog::connectToTyped);
    connect(password_, &QLineEdit::returnPressed, this, &ShareBrowserDialog::connectToTyped);
    connect(up_, &QPushButton::clicked, this, [this] { openFolder(WebDavAddress::parentFolder(folder_)); });
    connect(list_, &QListView::activated, this, &ShareBrowserDialog::activated);
    connect(addToLibrary_, &QPushButton::clicked, this, [this] {
        // The folder shown: the list's own choice (its first entry) is no choice of the user's.
        if (folder_.isEmpty() || !add_) return;
        add_(folder_);
        status_->setText(tr("已将“%1”添加到媒体库").arg(ShareError::shown(folder_)));
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(address_, &QComboBox::activated, this, &ShareBrowserDialog::recentChosen);
    fillRecent();
    // folder_ is still empty here, so this first call turns off the play, library and up buttons
    // until a listing arrives.
    setBusy(false);
}

void ShareBrowserDialog::present(QWidget* owner, ShareConnector& connector,
                                 std::vector<ShareLocations*> locations, ChosenCallBack chosen,
                                 FolderCallBack addToLibrary) {
    // Without an owner window no dialog appears and the callbacks are not called.
    if (!owner || !owner->window()) return;
    auto* dialog = new ShareBrowserDialog(connector, std::move(locations), owner->window());
    dialog->setAddToLibrary(std::move(addToLibrary));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // WA_DeleteOnClose deletes the dialog later from the event loop, so its list can still be read
    // while accepted is handled.
    connect(dialog, &QDialog::accepted, dialog, [dialog, chosen = std::move(chosen)] {
        const FileList videos = dialog->chosenVideos();
        // Accepting in a folder without videos closes the dialog without calling back.
        if (!videos.empty()) chosen(videos);
    });
    dialog->open();
}

void ShareBrowserDialog::setAddToLibrary(FolderCallBack add) {
    add_ = std::move(add);
    addToLibrary_->setVisible(bool(add_));
}

// Fills the address box from the recent locations of each kind, in the order the kinds were passed
// in. The user name travels as the item's data, where recentChosen() picks it up. WebDAV addresses
// are converted to their http form, the one connectToTyped() asks for.
void ShareBrowserDialog::fillRecent() {
    address_->clear();
    for (ShareLocations* kind : locations_) {
        for (const ShareLocation& location : kind->recent()) {
            const QUrl shown = WebDavAddress::isWebDav(location.address)
                                   ? WebDavAddress::httpAddress(location.address)
                                   : location.address;
            address_->addItem(shown.toDisplayString(), location.user);
        }
    }
    // The box emits activated for choices of the user, not for changes made in code, so the first
    // entry's user name is filled in by hand.
    if (address_->count() > 0) recentChosen(0);
    address_->setCurrentIndex(address_->count() > 0 ? 0 : -1);
}

void ShareBrowserDialog::recentChosen(int index) {
    if (index < 0) return;
    user_->setText(address_->itemData(index).toString());
}

// Sets the controls for a running or finished request. It reads folder_, so a new folder has to be
// stored before the call, and it replaces the status text even when none is given.
void ShareBrowserDialog::setBusy(bool busy, const QString& status) {
    connect_->setEnabled(!busy);
    list_->setEnabled(!busy);
    // There is nothing above the root: with the path "/" the button is off, with "/films/" it is
    // on.
    up_->setEnabled(!busy && !folder_.isEmpty() && folder_.path() != QLatin1String("/"));
    play_->setEnabled(!busy && !folder_.isEmpty());
    addToLibrary_->setEnabled(!busy && !folder_.isEmpty());
    status_->setText(status);
    path_->setText(folder_.isEmpty() ? QString() : ShareError::shown(folder_));
}

void ShareBrowserDialog::connectToTyped() {
    const QString typed = address_->currentText().trimmed();
    QUrl folder;
    if (typed.startsWith(QLatin1String("smb://"), Qt::CaseInsensitive)) {
        // A password or query typed into the address is dropped; the password is taken from its
        // own field.
        folder = QUrl(typed, QUrl::TolerantMode).adjusted(QUrl::RemovePassword | QUrl::RemoveQuery);
        if (!user_->text().trimmed().isEmpty()) folder.setUserName(user_->text().trimmed());
        if (!folder.path().endsWith(QLatin1Char('/'))) folder.setPath(folder.path() + QLatin1Char('/'));
        // An address without a host is replaced by an empty one, so the check below handles it
        // together with what fromTyped() turns down.
        if (folder.host().isEmpty()) folder = QUrl();
    } else {
        folder = WebDavAddress::fromTyped(typed, user_->text().trimmed());
    }
    if (folder.isEmpty()) {
        status_->setText(tr("请输入以 http://、https:// 或 smb:// 开头的网络位置地址"));
        return;
    }
    const QString password = password_->text();
    // The field is emptied as soon as its text is copied, so the password does not stay in the
    // dialog; another attempt has to type it again or go without.
    password_->clear();
    setBusy(true, tr("正在连接…"));
    // The answer may arrive after the dialog has been closed and deleted; the guarded pointer is
    // null by then and the result is dropped.
    QPointer<ShareBrowserDialog> self(this);
    // An empty field is passed as no password at all, not as an empty one.
    connector_.open(folder, password.isEmpty() ? std::nullopt : std::optional<QString>(password),
                    [self, folder](const Result<FileList>& result) {
                        if (self) self->showListing(folder, result);
                    });
}

// Lists a folder without passing a password. folder_ keeps its old value until the answer comes,
// so the requested address travels in the callback.
void ShareBrowserDialog::openFolder(const QUrl& folder) {
    setBusy(true, tr("正在读取…"));
    QPointer<ShareBrowserDialog> self(this);
    connector_.list(folder, [self, folder](const Result<FileList>& result) {
        if (self) self->showListing(folder, result);
    });
}

// Receives the answer for both connecting and browsing. On failure folder_ and the entries stay as
// they were, so the user can go on from the last folder that could be read, with the error in the
// status line.
void ShareBrowserDialog::showListing(const QUrl& folder, const Result<FileList>& result) {
    if (result) {
        folder_ = folder;
        model_->setEntries(result.value());
        setBusy(false, result.value().empty() ? tr("这个文件夹是空的") : QString());
        // Ready for the keyboard: the first video (else the first entry) chosen in the list.
        const FileList& entries = model_->entries();
        int row = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i]->type() == FileType::file && isVideoFile(entries[i]->url())) {
                row = int(i);
                break;
            }
        }
        // Making an entry current also selects it. For a folder, a.mkv and b.mkv this is row 1, so
        // pressing play right away starts at a.mkv and goes on with b.mkv.
        if (!entries.empty()) list_->setCurrentIndex(model_->index(row));
        // This has to follow setBusy(false), as a disabled list can't take the focus.
        list_->setFocus();
    } else {
        setBusy(false, result.error().description());
    }
    emit listingFinished(result.ok());
}

// Opens a folder or plays a video; entries of other kinds do nothing.
void ShareBrowserDialog::activated(const QModelIndex& index) {
    const FileRef entry = model_->entryAt(index);
    if (!entry) return;
    if (entry->type() == FileType::folder) {
        openFolder(entry->url());
    } else if (isVideoFile(entry->url())) {
        // Other selected rows are dropped first, so that chosenVideos() sees a single pick and
        // plays from this video on.
        list_->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
        accept();
    }
}

// Works out the play list from the selection. In a folder with videos a, b and c, selecting b
// gives b and c, selecting a and c gives just those two, and selecting no video, for instance a
// subfolder alone, gives all three.
FileList ShareBrowserDialog::chosenVideos() const {
    FileList videos;
    for (const FileRef& entry : model_->entries()) {
        if (entry->type() == FileType::file && isVideoFile(entry->url())) videos.push_back(entry);
    }
    const QModelIndexList selected = list_->selectionModel()->selectedRows();
    FileList picked;
    for (const QModelIndex& index : selected) {
        const FileRef entry = model_->entryAt(index);
        if (entry && entry->type() == FileType::file && isVideoFile(entry->url())) picked.push_back(entry);
    }
    if (picked.size() > 1) return picked;
    if (picked.size() == 1) {
        // One video: it and the folder's videos after it, as a play list.
        const auto at = std::find(videos.begin(), videos.end(), picked.front());
        return FileList(at, videos.end());
    }
    return videos;
}
