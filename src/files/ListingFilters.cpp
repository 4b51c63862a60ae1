/*
 * Wraps a completion in another one that thins out the listing before handing it on. The wrappers
 * nest, so a listing can pass a check of its kind and then one of its name.
 */
#include "files/ListingFilters.h"

namespace {

template <class Keep>
FilesCompletion keepWhere(Keep keep, const FilesCompletion& completion) {
    // Both are captured by value, as the wrapper outlives this call and the references given to
    // it.
    return [keep, completion](const Result<FileList>& result) {
        if (!result) {
            completion(result);
            return;
        }
        FileList kept;
        for (const FileRef& file : result.value()) {
            // A folder named like a danmaku file or a companion is none.
            if (file->type() == FileType::file && keep(file->url())) {
                kept.push_back(file);
            }
        }
        completion(kept);
    };
}

}  // namespace

FilesCompletion keepOnly(bool (*predicate)(const QUrl&), const FilesCompletion& completion) {
    return keepWhere(predicate, completion);
}

FilesCompletion keepCompanionsOf(const QUrl& media, const FilesCompletion& completion) {
    QString stem = media.fileName();
    // Only the last extension goes: "show.01.mkv" gives "show.01", which "show.01.zh.ass"
    // contains. A name without a dot stays whole.
    const qsizetype dot = stem.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        stem.truncate(dot);
    }
    return keepWhere([stem](const QUrl& url) { return url.fileName().contains(stem, Qt::CaseSensitive); },
                     completion);
}
