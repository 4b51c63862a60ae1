#include "media/SubtitleManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include "files/FileManagerProtocol.h"
#include "files/FolderReader.h"
#include "files/PathAccess.h"
#include "storage/CacheManager.h"
#include "storage/SourceStamp.h"
#include "support/OmkLog.h"
#include "support/TvlCategory.h"

namespace {

const QString kModule = QStringLiteral("Subtitle");
const QString kSource = QStringLiteral("Share/RarivOdaru/SubtitleManager");
const QString kFindFunction = QStringLiteral("findCustomSubtitleWithMedia(_:completion:)");
const QString kDownFunction = QStringLiteral("downCustomSubtitle(_:completion:)");

QString describe(const FileList& files) {
    QStringList urls;
    for (const FileRef& file : files) urls << file->url().toString();
    return QLatin1Char('[') + urls.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// A file error as the user reads it, with the system's own reason.
Error fileError(const QFileDevice& file, const char* text, const QString& fileName) {
    const QString description =
        QCoreApplication::translate("SubtitleManager", text).arg(fileName, file.errorString());
    return Error(QStringLiteral("FileError"), int(file.error()), description);
}

}  // namespace

void SubtitleManager::findCustomSubtitleWithMedia(const File& media, const FilesCompletion& completion) {
    media.companions(CompanionKind::subtitle, [&](const Result<FileList>& result) {
        if (result) {
            Omk::logInfo(kModule, QStringLiteral("字幕搜索成功 ") + describe(result.value()), kSource, 54,
                         kFindFunction);
        } else {
            Omk::logInfo(kModule, QStringLiteral("字幕搜索失败 ") + result.error().description(), kSource, 57,
                         kFindFunction);
        }
        completion(result);
    });
}

void SubtitleManager::downCustomSubtitle(const File& file, const ExternalSubtitleCompletion& completion) {
    const QUrl& source = file.url();
    const QString name = TvlCategory::md5String(source.toString(QUrl::FullyEncoded)).value_or(QString());
    const QString directory = CacheManager::cacheDirectory();
    const QString target = directory + QLatin1Char('/') + name;
    const ExternalSubtitle subtitle(source.fileName(), QUrl::fromLocalFile(target));

    // Taken before reading: a source that changes while it is read leaves a stamp that no
    // longer fits it, and is copied again next time.
    const std::optional<SourceStamp> stamp = file.stamp();
    if (!name.isEmpty() && SourceStamp::copyIsCurrent(stamp, !file.exists(), target)) {
        Omk::logInfo(kModule, QStringLiteral("字幕有缓存"), kSource, 41, kDownFunction);
        completion(subtitle);
        return;
    }

    // A FIFO named like a subtitle would hold the reader for good: the file's own open
    // refuses what it cannot read without waiting.
    const Result<QByteArray> read = file.readBytes();
    if (!read) {
        // A local file's reason in the user's words; another source's as it gave it.
        const QString reason = read.error().domain() == FolderReader::errorDomain
                                   ? PathAccess::reasonText(read.error().code())
                                   : read.error().description();
        const Error error(read.error().domain(), read.error().code(),
                          QCoreApplication::translate("SubtitleManager", "无法读取字幕文件“%1”：%2")
                              .arg(subtitle.name(), reason));
        Omk::logInfo(kModule, QStringLiteral("字幕下载失败 ") + error.description(), kSource, 36,
                     kDownFunction);
        completion(error);
        return;
    }
    const QByteArray& bytes = read.value();
    Omk::logInfo(kModule, QStringLiteral("字幕解析成功 ") + QString::number(bytes.size()), kSource, 28,
                 kDownFunction);

    // All or nothing: a failed write leaves no partial copy that a later call would take
    // for a cached one.
    QDir().mkpath(directory);
    QSaveFile output(target);
    bool written = output.open(QIODevice::WriteOnly) && output.write(bytes) == bytes.size();
    written = written && output.commit();
    if (!written) {
        const Error error = fileError(output, "无法保存字幕文件“%1”：%2", subtitle.name());
        output.cancelWriting();
        Omk::logInfo(kModule, QStringLiteral("字幕解析失败 ") + error.description(), kSource, 32,
                     kDownFunction);
        completion(error);
        return;
    }
    // Without its stamp the copy is only made again next time.
    if (stamp) {
        stamp->recordFor(target);
    }
    completion(subtitle);
}
