/*
 * Turns SMB addresses into files, listings and readable devices. The danmaku, subtitle and
 * companion calls all end in contentsOfFolder() and so in list(), differing in the filter wrapped
 * around the completion. Files made by list() carry the size and time it saw, while open(),
 * stamp() and exists() ask the server again, each through a context of its own.
 */
#include "files/smb/SmbFileManager.h"

#include "files/ListingFilters.h"
#include "files/URLFilterType.h"
#include "files/smb/SmbContext.h"
#include "files/smb/SmbDevice.h"
#include "files/smb/SmbFile.h"

namespace {

// Milliseconds, with the rest cut off: 1700000000 s and 250999999 ns give 1700000000250. stamp()
// and list() both convert here, so their times can be compared.
qint64 modifiedOf(const struct stat& st) {
    return qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

// One trailing slash goes first, so that a folder gives its parent and not itself:
// "/share/a/b.mkv" gives "/share/a/", and "/share/a/" gives "/share/".
QUrl parentOf(const QUrl& address) {
    QString path = address.path();
    if (path.endsWith(QLatin1Char('/'))) path.chop(1);
    QUrl parent = address;
    parent.setPath(path.left(path.lastIndexOf(QLatin1Char('/')) + 1));
    return parent;
}

}  // namespace

// A listing's word decides the type; without one the trailing slash does, so a folder address
// lacking it counts as a file.
SmbFile::SmbFile(SmbFileManager& manager, const QUrl& address, std::optional<Known> known)
    : manager_(manager),
      url_(address),
      type_((known ? known->folder : address.path().endsWith(QLatin1Char('/'))) ? FileType::folder
                                                                                : FileType::file),
      known_(known) {}

FileManagerProtocol& SmbFile::fileManager() const {
    return manager_;
}

Result<std::unique_ptr<QIODevice>> SmbFile::open() const {
    SmbContext context(url_, manager_.logins());
    // The device is told its size when made, so the current one is fetched first; a listed size
    // may be old or absent.
    const Result<struct stat> st = context.stat(url_);
    if (!st) return st.error();
    auto device = std::make_unique<SmbDevice>(url_, qint64(st.value().st_size), manager_.logins());
    if (!device->isOpen()) return *device->error();
    return std::unique_ptr<QIODevice>(std::move(device));
}

std::optional<SourceStamp> SmbFile::stamp() const {
    SmbContext context(url_, manager_.logins());
    const Result<struct stat> st = context.stat(url_);
    if (!st || !S_ISREG(st.value().st_mode)) return std::nullopt;
    return SourceStamp{qint64(st.value().st_size), modifiedOf(st.value())};
}

std::optional<SourceStamp> SmbFile::listedStamp() const {
    if (!known_ || known_->folder) return std::nullopt;
    return SourceStamp{known_->size, known_->modifiedMSecs};
}

bool SmbFile::exists() const {
    SmbContext context(url_, manager_.logins());
    // Any failure of stat() gives false, not just a missing file.
    return context.stat(url_).ok();
}

Result<FileList> SmbFileManager::list(const QUrl& folder) {
    QUrl address = folder;
    // Entry names are appended directly to this path: without the slash, "/share/a" and "b" would
    // become "/share/ab".
    if (!address.path().endsWith(QLatin1Char('/'))) address.setPath(address.path() + QLatin1Char('/'));
    SmbContext context(address, logins());
    Result<std::vector<SmbContext::Entry>> entries = context.list(address);
    if (!entries) return entries.error();
    FileList files;
    files.reserve(entries.value().size());
    for (const SmbContext::Entry& entry : entries.value()) {
        QUrl url = address;
        url.setPath(address.path() + entry.name + (entry.folder ? QStringLiteral("/") : QString()));
        files.push_back(std::make_shared<const SmbFile>(
            *this, url, SmbFile::Known{entry.folder, qint64(entry.st.st_size), modifiedOf(entry.st)}));
    }
    return files;
}

FileRef SmbFileManager::fileWithUrl(const QUrl& url) {
    return std::make_shared<const SmbFile>(*this, url, std::nullopt);
}

void SmbFileManager::contentsOfFolder(const File& folder, const FilesCompletion& completion) {
    completion(list(folder.url()));
}

void SmbFileManager::danmakuFiles(const File& folder, const FilesCompletion& completion) {
    contentsOfFolder(folder, keepOnly(&isDanmakuFile, completion));
}

void SmbFileManager::subtitleFiles(const File& folder, const FilesCompletion& completion) {
    contentsOfFolder(folder, keepOnly(&isSubtitleFile, completion));
}

void SmbFileManager::companionFiles(const File& media, CompanionKind kind,
                                    const FilesCompletion& completion) {
    // A local is enough here: contentsOfFolder() finishes listing before it returns and takes just
    // the url() from it.
    const SmbFile folder(*this, parentOf(media.url()), std::nullopt);
    const FilesCompletion keepCompanions = keepCompanionsOf(media.url(), completion);
    if (kind == CompanionKind::danmaku) {
        danmakuFiles(folder, keepCompanions);
    } else {
        subtitleFiles(folder, keepCompanions);
    }
}
