#include "files/URLFilterType.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <QStringList>
#include <algorithm>

namespace {

// The last path component; a directory URL's trailing slash does not end it.
QString lastComponent(const QUrl& url) {
    QString path = url.path();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The text after the last dot of the last path component.
QString pathExtension(const QUrl& url) {
    const QString name = lastComponent(url);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

bool isVideoMime(const QMimeType& mime) {
    if (!mime.isValid() || mime.isDefault()) {
        return false;
    }
    // RealMedia is filed under application/ by the database, yet its files (.rm, .rmvb)
    // are films; the desktop entry offers it as a video type too.
    if (mime.name() == QLatin1String("application/vnd.rn-realmedia")) {
        return true;
    }
    const QString prefix = QStringLiteral("video/");
    if (mime.name().startsWith(prefix)) {
        return true;
    }
    const QStringList ancestors = mime.allAncestors();
    for (const QString& ancestor : ancestors) {
        if (ancestor.startsWith(prefix)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool isVideoFile(const QUrl& url) {
    const QString ext = pathExtension(url);
    if (ext.compare(QLatin1String("mkv"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    static const QMimeDatabase db;
    // A name may fit several types (".ts" is a translation file as well as an MPEG
    // transport stream): any video one will do.
    const QString name = lastComponent(url);
    const QList<QMimeType> byName = name.isEmpty() ? QList<QMimeType>() : db.mimeTypesForFileName(name);
    if (!byName.isEmpty()) {
        return std::any_of(byName.begin(), byName.end(), isVideoMime);
    }
    // Only a name that says nothing makes the file be opened, and only a local one.
    if (!url.isLocalFile()) {
        return false;
    }
    const QFileInfo info(url.toLocalFile());
    if (!info.isFile()) {
        return false;
    }
    return isVideoMime(db.mimeTypeForFile(info, QMimeDatabase::MatchContent));
}

bool isSubtitleFile(const QUrl& url) {
    return subtitleExtensions().contains(pathExtension(url).toLower());
}

bool isDanmakuFile(const QUrl& url) {
    return pathExtension(url).compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0;
}

const QStringList& subtitleExtensions() {
    static const QStringList extensions = {
        QStringLiteral("srt"), QStringLiteral("sub"), QStringLiteral("cdg"), QStringLiteral("idx"),
        QStringLiteral("ass"), QStringLiteral("ssa"), QStringLiteral("aqt"), QStringLiteral("jss"),
        QStringLiteral("psb"), QStringLiteral("rt"),  QStringLiteral("smi")};
    return extensions;
}

bool URLFilterType::matches(const QUrl& url) const {
    if ((rawValue & video) && isVideoFile(url)) {
        return true;
    }
    if ((rawValue & subtitle) && isSubtitleFile(url)) {
        return true;
    }
    if ((rawValue & danmaku) && isDanmakuFile(url)) {
        return true;
    }
    return false;
}
