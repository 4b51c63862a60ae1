/*
 * Walks a library root with an explicit stack of folders still to read and gathers the video files
 * with their size and time. scan() picks the walker: a root that isShareFolder() takes as an
 * address goes to scanShare() and its file manager, while a path is read with QDir. Both keep the
 * same rule for failures: while no folder has been read yet the failing one is the root, so the
 * result carries only an error. A later failure adds that folder to unreadable and the walk goes
 * on.
 */
#include "library/LibraryScanner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "files/FileManagers.h"
#include "files/ShareError.h"
#include "files/ShareFileManager.h"
#include "files/URLFilterType.h"

namespace {

bool isHidden(const QUrl& url) {
    const QString name = url.adjusted(QUrl::StripTrailingSlash).fileName();
    return name.startsWith(QLatin1Char('.'));
}

LibraryScanner::Result scanShare(const QUrl& root) {
    LibraryScanner::Result result;
    auto* manager = dynamic_cast<ShareFileManager*>(FileManagers::managerFor(root));
    if (!manager) {
        result.error = LibraryScanner::error(LibraryScanner::folderMissing, root.toString());
        return result;
    }
    QList<QUrl> pending{root};
    while (!pending.isEmpty()) {
        const QUrl folder = pending.takeLast();
        const ::Result<FileList> listed = manager->list(folder);
        if (!listed) {
            // The root is the first folder taken from the stack, so an empty list here means the
            // root itself failed.
            if (result.folders.isEmpty()) {
                // The share's own words: gone, refused, unreachable.
                result.error = listed.error();
                return result;
            }
            result.unreadable.append(folder.toString());
            continue;
        }
        result.folders.append(folder.toString());
        for (const FileRef& entry : listed.value()) {
            const QUrl& url = entry->url();
            if (isHidden(url)) {
                continue;
            }
            if (entry->type() == FileType::folder) {
                pending.append(url);
                continue;
            }
            if (!isVideoFile(url)) {
                continue;
            }
            // The listing told size and time: a folder of thousands asks nothing more.
            std::optional<SourceStamp> stamp = entry->listedStamp();
            // Asked for only when the listing gave no stamp. With neither, the time is kept as 0.
            if (!stamp) stamp = entry->stamp();
            result.videos.append({url, entry->fileSize(), stamp ? stamp->modifiedMSecs : 0});
        }
    }
    return result;
}

}  // namespace

bool LibraryScanner::isShareFolder(const QString& root) {
    return !root.startsWith(QLatin1Char('/')) && !QUrl(root).scheme().isEmpty();
}

Error LibraryScanner::error(Code code, const QString& folder) {
    const QString shown =
        isShareFolder(folder) ? ShareError::shown(QUrl(folder)) : QDir::toNativeSeparators(folder);
    switch (code) {
        case folderMissing:
            return Error(
                errorDomain, code,
                QCoreApplication::translate("LibraryScanner", "媒体库文件夹不存在或未挂载：%1").arg(shown));
        case folderUnreadable:
            break;
    }
    return Error(errorDomain, folderUnreadable,
                 QCoreApplication::translate("LibraryScanner", "无法读取媒体库文件夹：%1").arg(shown));
}

LibraryScanner::Result LibraryScanner::scan(const QString& root) {
    if (isShareFolder(root)) {
        return scanShare(QUrl(root));
    }
    Result result;
    const QFileInfo rootInfo(root);
    if (!rootInfo.exists() || !rootInfo.isDir()) {
        result.error = error(folderMissing, root);
        return result;
    }
    QStringList pending{rootInfo.absoluteFilePath()};
    while (!pending.isEmpty()) {
        const QString folder = pending.takeLast();
        QDir dir(folder);
        // Opening the files inside a folder takes the execute (search) permission as well as the
        // read one, so both are asked.
        const QFileInfo folderInfo(folder);
        // An empty listing cannot tell a folder closed to the user from an empty one.
        if (!folderInfo.isReadable() || !folderInfo.isExecutable() || !dir.isReadable()) {
            if (result.folders.isEmpty()) {
                result.error = error(folderUnreadable, root);
                return result;
            }
            result.unreadable.append(folder);
            continue;
        }
        result.folders.append(folder);
        const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& entry : entries) {
            if (entry.isDir()) {
                // isDir() follows links. A link could lead back to a folder above it and keep the
                // walk from ending, or list the same files twice.
                if (!entry.isSymLink()) {
                    pending.append(entry.absoluteFilePath());
                }
                continue;
            }
            if (!entry.isFile()) {
                continue;
            }
            const QUrl url = QUrl::fromLocalFile(entry.absoluteFilePath());
            if (!isVideoFile(url)) {
                continue;
            }
            result.videos.append({url, entry.size(), entry.lastModified().toMSecsSinceEpoch()});
        }
    }
    return result;
}
