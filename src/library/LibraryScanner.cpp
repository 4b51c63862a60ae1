/*
 * Walks a folder tree with an explicit stack instead of recursion and collects the video files it
 * meets. A root that cannot be used ends the scan with an error, while an unreadable folder
 * further down is noted and the walk goes on. Nothing is kept between calls.
 */
#include "library/LibraryScanner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "files/URLFilterType.h"

Error LibraryScanner::error(Code code, const QString& folder) {
    const QString shown = QDir::toNativeSeparators(folder);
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
    Result result;
    const QFileInfo rootInfo(root);
    if (!rootInfo.exists() || !rootInfo.isDir()) {
        result.error = error(folderMissing, root);
        return result;
    }
    QStringList pending{rootInfo.absoluteFilePath()};
    while (!pending.isEmpty()) {
        // Taking from the end makes the walk depth-first: of sub-folders a and b, b is walked
        // first.
        const QString folder = pending.takeLast();
        QDir dir(folder);
        const QFileInfo folderInfo(folder);
        // An empty listing cannot tell a folder closed to the user from an empty one.
        if (!folderInfo.isReadable() || !folderInfo.isExecutable() || !dir.isReadable()) {
            // Each folder that passes the check above is added to the list, so it is empty here
            // only while the root itself is tried.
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
                // A link to a folder higher up would make the walk go round without end.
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
