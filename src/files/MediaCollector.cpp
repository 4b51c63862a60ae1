#include "files/MediaCollector.h"

#include <sys/stat.h>

#include <QSet>
#include <algorithm>
#include <cerrno>

#include "files/FileManagers.h"
#include "files/FolderReader.h"
#include "files/LocalFile.h"
#include "files/LocalPath.h"
#include "files/PathAccess.h"
#include "files/ShareFileManager.h"
#include "files/URLFilterType.h"

namespace {

// From the path's bytes, which may not be UTF-8 (see LocalPath).
bool isFolder(const QByteArray& native) {
    struct stat st {};
    return !native.isEmpty() && !native.contains('\0') && stat(native.constData(), &st) == 0 &&
           S_ISDIR(st.st_mode);
}

// One spelling of a path: repeated and trailing slashes and "." steps go.
QByteArray cleaned(const QByteArray& native) {
    QByteArray out;
    out.reserve(native.size());
    for (const QByteArray& part : native.split('/')) {
        if (part.isEmpty() || part == ".") {
            continue;
        }
        out += '/';
        out += part;
    }
    return out.isEmpty() ? QByteArray("/") : out;
}

// A share's file or folder (its address ends in "/"), listed through its own manager; an
// address nobody serves is passed over.
template <typename Take>
void collectShared(const QUrl& url, MediaCollector::Collected& collected, const Take& take) {
    auto* manager = dynamic_cast<ShareFileManager*>(FileManagers::managerFor(url));
    if (!manager) {
        return;
    }
    if (!url.path().endsWith(QLatin1Char('/'))) {
        if (isVideoFile(url)) {
            take(url);
        }
        return;
    }
    const Result<FileList> entries = manager->list(url);
    if (!entries) {
        collected.refused.append(entries.error());
        return;
    }
    QList<QUrl> folderVideos;
    for (const FileRef& entry : entries.value()) {
        if (entry->type() == FileType::file && isVideoFile(entry->url())) {
            folderVideos.append(entry->url());
        }
    }
    std::stable_sort(folderVideos.begin(), folderVideos.end(),
                     [](const QUrl& a, const QUrl& b) { return a.path() < b.path(); });
    for (const QUrl& video : std::as_const(folderVideos)) {
        take(video);
    }
}

}  // namespace

MediaCollector::Collected MediaCollector::collect(const QList<QUrl>& urls) {
    Collected collected;
    // The same folder named twice (with and without its trailing "/", say) is listed once.
    QSet<QByteArray> named;
    QSet<QUrl> taken;
    const auto take = [&](const QUrl& video) {
        if (!taken.contains(video)) {
            taken.insert(video);
            collected.videos.append(video);
        }
    };
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) {
            collectShared(url, collected, take);
            continue;
        }
        const QByteArray native = LocalPath::toNative(url);
        const QByteArray key = cleaned(native);
        if (named.contains(key)) {
            continue;
        }
        named.insert(key);
        // Whether a URL is a folder is the file system's word, since dropped folders often
        // lack the trailing "/".
        if (isFolder(native)) {
            auto entries = FolderReader::list(url);
            if (!entries) {
                continue;
            }
            QList<QUrl> folderVideos;
            for (const QUrl& entry : entries.value()) {
                // A folder inside is no video, whatever its name says.
                if (!entry.path().endsWith(QLatin1Char('/')) && isVideoFile(entry)) {
                    folderVideos.append(entry);
                }
            }
            std::stable_sort(folderVideos.begin(), folderVideos.end(),
                             [](const QUrl& a, const QUrl& b) { return a.path() < b.path(); });
            for (const QUrl& video : std::as_const(folderVideos)) {
                take(video);
            }
            continue;
        }
        // Looked at before its name is: a name that says nothing has its first bytes read.
        if (std::optional<Error> why = PathAccess::kindError(url); why && why->code() == EINVAL) {
            collected.refused.append(*why);
            continue;
        }
        if (isVideoFile(url)) {
            take(url);
        }
    }
    return collected;
}

FileList MediaCollector::files(const QList<QUrl>& videos) {
    FileList files;
    files.reserve(static_cast<std::size_t>(videos.size()));
    for (const QUrl& url : videos) {
        if (url.isLocalFile()) {
            files.push_back(LocalFile::make(url));
        } else if (FileRef shared = FileManagers::fileWithUrl(url)) {
            files.push_back(std::move(shared));
        }
    }
    return files;
}
