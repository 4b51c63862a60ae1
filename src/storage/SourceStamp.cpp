/*
 * Ties a cached copy to its source by size, modification time and optional tag, kept as one text
 * line beside the copy. The writer and the reader share that line format, and the currency check
 * compares the recorded stamp with a fresh one.
 */
#include "storage/SourceStamp.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString stampPath(const QString& copyPath) {
    return copyPath + QStringLiteral(".source");
}

}  // namespace

std::optional<SourceStamp> SourceStamp::of(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        return std::nullopt;
    }
    const QDateTime modified = info.lastModified();
    if (!modified.isValid()) {
        return std::nullopt;
    }
    return SourceStamp{info.size(), modified.toMSecsSinceEpoch()};
}

std::optional<SourceStamp> SourceStamp::recordedFor(const QString& copyPath) {
    QFile file(stampPath(copyPath));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // "size modified[ tag]\n", the tag percent-encoded; anything else is no stamp.
    const QList<QByteArray> fields = file.read(4096).trimmed().split(' ');
    // Percent-encoding leaves no space inside a tag, so "1024 5000" splits into two fields and a
    // tagged line into three. An empty file yields one field and is refused.
    if (fields.size() != 2 && fields.size() != 3) {
        return std::nullopt;
    }
    bool sizeOk = false;
    bool modifiedOk = false;
    const SourceStamp stamp{
        fields[0].toLongLong(&sizeOk), fields[1].toLongLong(&modifiedOk),
        fields.size() == 3 ? QString::fromUtf8(QByteArray::fromPercentEncoding(fields[2])) : QString()};
    if (!sizeOk || !modifiedOk || stamp.size < 0) {
        return std::nullopt;
    }
    return stamp;
}

bool SourceStamp::copyIsCurrent(const std::optional<SourceStamp>& sourceNow, bool sourceGone,
                                const QString& copyPath) {
    if (!QFileInfo(copyPath).isFile()) {
        return false;
    }
    // With no source to compare against, the copy is accepted without reading its stamp.
    if (sourceGone) {
        return true;
    }
    // Testing sourceNow first matters: two empty optionals compare equal, which would pass an
    // unstamped copy.
    return sourceNow && recordedFor(copyPath) == sourceNow;
}

bool SourceStamp::recordFor(const QString& copyPath) const {
    QByteArray line = QByteArray::number(size) + ' ' + QByteArray::number(modifiedMSecs);
    if (!tag.isEmpty()) {
        line += ' ' + tag.toUtf8().toPercentEncoding();
    }
    line += '\n';
    QSaveFile file(stampPath(copyPath));
    // QSaveFile replaces the old stamp only in commit(), so a short write leaves the previous one
    // standing.
    return file.open(QIODevice::WriteOnly) && file.write(line) == line.size() && file.commit();
}
