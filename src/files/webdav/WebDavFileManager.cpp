/*
 * Turns questions about folders and addresses into PROPFIND requests, and the answers into File
 * objects. list() and describe() share propfind(), with depth 1 and depth 0. The folder operations
 * end in contentsOfFolder(), which blocks on list() and calls its completion before returning;
 * filters are wrapped around the caller's completion on the way in. pickFiles() instead hands over
 * to the dialog set by setPickDialog() and filters what comes back.
 */
#include "files/webdav/WebDavFileManager.h"

#include "files/ListingFilters.h"
#include "files/LocalError.h"
#include "files/ShareError.h"
#include "files/URLFilterType.h"
#include "files/webdav/WebDavAddress.h"
#include "files/webdav/WebDavClient.h"
#include "files/webdav/WebDavFile.h"

namespace {

// Each call makes its own client, so concurrent calls from different workers share no connection.
Result<std::vector<WebDavEntry>> propfind(const ShareLogins& logins, const QUrl& address, bool depthOne) {
    WebDavClient client(logins);
    Result<WebDavClient::Response> answer =
        client.send("PROPFIND", address,
                    {{"Depth", depthOne ? "1" : "0"}, {"Content-Type", "application/xml; charset=utf-8"}},
                    WebDavListing::request());
    if (!answer) return answer.error();
    // send() has already turned 400 and above into errors; this refuses the rest, such as a 200
    // with an ordinary web page, since a multistatus body comes with 207.
    if (answer.value().status != 207) {
        return ShareError::make(ShareError::badAnswer, address);
    }
    return WebDavListing::parse(answer.value().body, address, depthOne);
}

}  // namespace

Result<FileList> WebDavFileManager::list(const QUrl& folder) {
    QUrl address = folder;
    // Relative hrefs resolve against this address: without the slash, "a.mkv" listed under /films
    // would become /a.mkv instead of /films/a.mkv.
    if (!address.path().endsWith(QLatin1Char('/'))) address.setPath(address.path() + QLatin1Char('/'));
    Result<std::vector<WebDavEntry>> entries = propfind(logins(), address, true);
    if (!entries) return entries.error();
    FileList files;
    files.reserve(entries.value().size());
    for (WebDavEntry& entry : entries.value()) {
        // Copied first, because the constructor takes the address by reference and the entry by
        // value: the move would empty entry.address before url_ is set from it.
        const QUrl url = entry.address;
        files.push_back(std::make_shared<const WebDavFile>(*this, url, std::move(entry)));
    }
    return files;
}

Result<WebDavEntry> WebDavFileManager::describe(const QUrl& address) const {
    Result<std::vector<WebDavEntry>> entries = propfind(logins(), address, false);
    if (!entries) return entries.error();
    // A well-formed answer can still yield no entry, as parse() skips responses without a usable
    // href; front() needs at least one.
    if (entries.value().empty()) return ShareError::make(ShareError::badAnswer, address);
    return entries.value().front();
}

FileRef WebDavFileManager::fileWithUrl(const QUrl& url) {
    return std::make_shared<const WebDavFile>(*this, url, std::nullopt);
}

void WebDavFileManager::contentsOfFolder(const File& folder, const FilesCompletion& completion) {
    completion(list(folder.url()));
}

void WebDavFileManager::danmakuFiles(const File& folder, const FilesCompletion& completion) {
    contentsOfFolder(folder, keepOnly(&isDanmakuFile, completion));
}

void WebDavFileManager::subtitleFiles(const File& folder, const FilesCompletion& completion) {
    contentsOfFolder(folder, keepOnly(&isSubtitleFile, completion));
}

void WebDavFileManager::companionFiles(const File& media, CompanionKind kind,
                                       const FilesCompletion& completion) {
    // A local object is enough here, since the listing is finished before the call below returns.
    const WebDavFile folder(*this, WebDavAddress::parentFolder(media.url()), std::nullopt);
    const FilesCompletion keepCompanions = keepCompanionsOf(media.url(), completion);
    if (kind == CompanionKind::danmaku) {
        danmakuFiles(folder, keepCompanions);
    } else {
        subtitleFiles(folder, keepCompanions);
    }
}

void WebDavFileManager::pickFiles(const std::optional<FileRef>& initialFolder, QWidget* owner,
                                  URLFilterType filter, bool includeAll, const FilesCompletion& completion) {
    if (!pickDialog_) return;
    std::optional<QUrl> start;
    if (initialFolder && *initialFolder) start = (*initialFolder)->url();
    // Captured by value, so the dialog may answer after pickFiles() has returned.
    pickDialog_(owner, start, [filter, includeAll, completion](std::optional<FileList> chosen) {
        if (!chosen) {
            completion(LocalError::make(LocalError::pickFileTypeError));
            return;
        }
        // A filter that drops every chosen file leaves an empty list, which is passed on as a
        // success; only a cancelled dialog is reported as an error.
        if (!includeAll) {
            std::erase_if(*chosen, [filter](const FileRef& file) { return !filter.matches(file->url()); });
        }
        completion(*chosen);
    });
}
