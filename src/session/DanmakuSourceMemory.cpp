/*
 * Keeps each file's source list in the library store as compact JSON, and searches the lists kept
 * beside a file for the nearest lower episode that was shifted. hasOffsets decides which of those
 * lists qualify, and question words the chosen one for the user. No result is held between calls,
 * so every lookup reads the store and parses names again.
 */
#include "session/DanmakuSourceMemory.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "danmaku/DanmakuSource.h"
#include "files/ReleaseName.h"
#include "storage/LibraryStore.h"

// An empty array comes back as a present list, distinct from nullopt for no record.
std::optional<QJsonArray> DanmakuSourceMemory::remembered(const QUrl& file) const {
    const std::optional<QByteArray> bytes = library_.danmakuSources(file);
    if (!bytes) {
        return std::nullopt;
    }
    // A damaged value is as good as none: the sources start as they come.
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    return document.isArray() ? std::optional<QJsonArray>(document.array()) : std::nullopt;
}

void DanmakuSourceMemory::remember(const QUrl& file, const QJsonArray& sources) {
    library_.saveDanmakuSources(file, QJsonDocument(sources).toJson(QJsonDocument::Compact));
}

bool DanmakuSourceMemory::hasOffsets(const QJsonArray& sources) {
    for (const QJsonValue& value : sources) {
        const QJsonObject entry = value.toObject();
        // A missing or non-numeric offset reads as 0, and segments alone count as a shift.
        if (entry.value(QStringLiteral("offset")).toDouble() != 0 ||
            !entry.value(QStringLiteral("segments")).toArray().isEmpty()) {
            return true;
        }
    }
    return false;
}

std::optional<DanmakuSourceMemory::Previous> DanmakuSourceMemory::previousEpisode(const QUrl& file) const {
    const ReleaseName name = ReleaseName::parse(file.fileName());
    if (!name.episode) {
        return std::nullopt;
    }
    std::optional<Previous> best;
    // Not compared while best is empty, so an episode 0 can still be taken.
    int bestEpisode = 0;
    for (const LibraryStore::KeptSources& kept : library_.danmakuSourcesBeside(file)) {
        const ReleaseName other = ReleaseName::parse(kept.url.fileName());
        // The >= also excludes the file itself. For episode 5 with 2, 4 and 7 kept, 7 is skipped
        // and 4 replaces 2.
        if (!other.episode || *other.episode >= *name.episode || other.animeName != name.animeName ||
            QFileInfo(kept.url.path()).suffix() != QFileInfo(file.path()).suffix()) {
            continue;
        }
        const QJsonDocument document = QJsonDocument::fromJson(kept.json);
        // Tested before closeness: if episode 4 has no shift but 3 does, 3 is offered.
        if (!document.isArray() || !hasOffsets(document.array())) {
            continue;
        }
        // The closest episode before this one.
        if (!best || *other.episode > bestEpisode) {
            best = Previous{kept.url, document.array()};
            bestEpisode = *other.episode;
        }
    }
    return best;
}

QString DanmakuSourceMemory::Previous::question() const {
    QStringList parts;
    for (const QJsonValue& value : sources) {
        const QJsonObject entry = value.toObject();
        const auto kind = DanmakuSource::kindFromKey(entry.value(QStringLiteral("kind")).toString());
        const double offset = entry.value(QStringLiteral("offset")).toDouble();
        // An entry with only segments stays in, shown with its offset of 0.
        if (!kind || (offset == 0 && entry.value(QStringLiteral("segments")).toArray().isEmpty())) {
            continue;
        }
        parts << QStringLiteral("%1 %2").arg(DanmakuSource::kindText(*kind),
                                             DanmakuSource::offsetText(offset));
    }
    return tr("使用上一集的偏移？（%1：%2）").arg(file.fileName(), parts.join(tr("，")));
}
