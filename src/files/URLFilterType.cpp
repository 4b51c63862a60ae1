#include "files/URLFilterType.h"

#include <QMimeDatabase>
#include <QMimeType>
#include <QStringList>

namespace {

// The text after the last dot of the last path component; a directory URL's trailing
// slash does not end its last component.
QString pathExtension(const QUrl& url) {
    QString path = url.path();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

bool isVideoMime(const QMimeType& mime) {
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
    if (ext.isEmpty()) {
        return false;
    }
    // Only the extension decides, so the file need not exist and is never opened.
    static const QMimeDatabase db;
    const QMimeType mime = db.mimeTypeForFile(QStringLiteral("x.") + ext, QMimeDatabase::MatchExtension);
    return mime.isValid() && !mime.isDefault() && isVideoMime(mime);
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
