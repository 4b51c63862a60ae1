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
    // "size modified\n"; anything else is no stamp.
    const QList<QByteArray> fields = file.read(64).trimmed().split(' ');
    if (fields.size() != 2) {
        return std::nullopt;
    }
    bool sizeOk = false;
    bool modifiedOk = false;
    const SourceStamp stamp{fields[0].toLongLong(&sizeOk), fields[1].toLongLong(&modifiedOk)};
    if (!sizeOk || !modifiedOk || stamp.size < 0) {
        return std::nullopt;
    }
    return stamp;
}

bool SourceStamp::copyIsCurrent(const QString& sourcePath, const QString& copyPath) {
    if (!QFileInfo(copyPath).isFile()) {
        return false;
    }
    if (!QFileInfo::exists(sourcePath)) {
        return true;
    }
    const std::optional<SourceStamp> now = of(sourcePath);
    return now && recordedFor(copyPath) == now;
}

bool SourceStamp::recordFor(const QString& copyPath) const {
    const QByteArray line = QByteArray::number(size) + ' ' + QByteArray::number(modifiedMSecs) + '\n';
    QSaveFile file(stampPath(copyPath));
    return file.open(QIODevice::WriteOnly) && file.write(line) == line.size() && file.commit();
}
