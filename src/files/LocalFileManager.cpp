/*
 * Lists folders on disk and hands the result, or the error, to a completion before returning.
 * Every listing goes through listFolder(), which logs failures and leaves out the store's folder.
 * The danmaku, subtitle and companion searches are that same listing with filters wrapped around
 * the completion. Picking differs: the dialog must first be set with setPickDialog(), and its
 * answer goes through expandPicked().
 */
#include "files/LocalFileManager.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

#include "files/FolderReader.h"
#include "files/ListingFilters.h"
#include "files/LocalError.h"
#include "files/LocalFile.h"
#include "storage/Store.h"
#include "support/Diagnostic.h"
#include "support/LogCategories.h"

namespace {

void writeReadFailure(const Error& error) {
    writeDiagnostic(lcFiles(), QStringLiteral("读取文件出错: ") + error.description());
}

// The folder where the store lives; listings leave it out. A folder of the same name
// anywhere else, the user's Documents included, is the user's own.
QString storeFolderPath() {
    const QString store = Store::defaultDirectory();
    return store.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(store).absoluteFilePath());
}

// Compares plain strings, so "/v/10.mkv" comes before "/v/2.mkv".
bool pathLess(const FileRef& a, const FileRef& b) {
    return a->url().path() < b->url().path();
}

Result<FileList> listFolder(const File& folder) {
    const QUrl& url = folder.url();
    // A URL that is not local is listed as an empty path, which FolderReader answers with the
    // error for a missing folder.
    auto entries = url.isLocalFile() ? FolderReader::list(url) : FolderReader::list(QString());
    if (!entries) {
        writeReadFailure(entries.error());
        return entries.error();
    }
    const QString storePath = storeFolderPath();
    FileList files;
    for (const QUrl& entry : entries.value()) {
        // Folder entries end in "/", which cleanPath() takes off; without that no entry would
        // equal the store's path. An empty store path leaves nothing out.
        if (storePath.isEmpty() || QDir::cleanPath(entry.toLocalFile()) != storePath) {
            files.push_back(LocalFile::make(entry));
        }
    }
    return files;
}

}  // namespace

FileRef LocalFileManager::fileWithUrl(const QUrl& url) {
    return LocalFile::make(url);
}

void LocalFileManager::contentsOfFolder(const File& folder, const FilesCompletion& completion) {
    completion(listFolder(folder));
}

void LocalFileManager::danmakuFiles(const File& folder, const FilesCompletion& completion) {
    contentsOfFolder(folder, keepOnly(&isDanmakuFile, completion));
}

void LocalFileManager::subtitleFiles(const File& folder, const FilesCompletion& completion) {
    contentsOfFolder(folder, keepOnly(&isSubtitleFile, completion));
}

void LocalFileManager::companionFiles(const File& media, CompanionKind kind,
                                      const FilesCompletion& completion) {
    const QUrl& url = media.url();
    // Removing the file name keeps the trailing slash, so "/v/a.mkv" gives "/v/" and LocalFile
    // takes it for a folder. The object may live on the stack because the listing is done before
    // this method returns.
    const LocalFile folder(url.adjusted(QUrl::RemoveFilename));
    // This filter runs second: danmakuFiles() or subtitleFiles() wraps it in its own, so names are
    // compared only for files of the right kind.
    const FilesCompletion keepCompanions = keepCompanionsOf(media.url(), completion);
    if (kind == CompanionKind::danmaku) {
        danmakuFiles(folder, keepCompanions);
    } else {
        subtitleFiles(folder, keepCompanions);
    }
}

void LocalFileManager::pickFiles(const std::optional<FileRef>& initialFolder, QWidget* owner,
                                 URLFilterType filter, bool includeAll, const FilesCompletion& completion) {
    // Without a dialog the completion is never called, so a caller must not count on an answer.
    if (!pickDialog_) {
        return;
    }
    std::optional<QUrl> start;
    if (initialFolder && *initialFolder) {
        start = (*initialFolder)->url();
    }
    // The completion is copied because the dialog may answer after this method has returned. The
    // manager is captured as a plain pointer and must still exist then.
    pickDialog_(owner, start, [this, filter, includeAll, completion](std::optional<QList<QUrl>> chosen) {
        // Cancelling reaches the caller as an error, which sets it apart from a confirmed choice
        // that leaves an empty list.
        if (!chosen) {
            completion(LocalError::make(LocalError::pickFileTypeError));
            return;
        }
        completion(expandPicked(*chosen, filter, includeAll));
    });
}

FileList LocalFileManager::expandPicked(const QList<QUrl>& chosen, URLFilterType filter, bool includeAll) {
    FileList result;
    FileList folders;
    for (const QUrl& url : chosen) {
        FileRef file = LocalFile::make(url);
        (file->type() == FileType::folder ? folders : result).push_back(std::move(file));
    }
    // Folders are replaced by their entries. A subfolder among these is added as an entry and not
    // opened.
    for (const FileRef& folder : folders) {
        // A folder that cannot be read only leaves its diagnostic line behind.
        auto entries = listFolder(*folder);
        if (entries) {
            result.insert(result.end(), entries.value().begin(), entries.value().end());
        }
    }
    // Filtering waits until the folders are expanded, so it covers the files found in them as well
    // as those picked directly.
    if (!includeAll) {
        std::erase_if(result, [filter](const FileRef& file) { return !filter.matches(file->url()); });
    }
    // FolderReader does not sort, so the order is made here. Duplicates stay: a file picked along
    // with its folder appears twice, side by side.
    std::stable_sort(result.begin(), result.end(), pathLess);
    return result;
}
