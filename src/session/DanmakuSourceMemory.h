#pragma once

#include <QCoreApplication>
#include <QJsonArray>
#include <QString>
#include <QUrl>
#include <optional>

class LibraryStore;

// What is remembered of a file's danmaku sources (DanmakuSourceList::remembered) in the
// library store, and the offsets of the episode before in the same release: another file in
// the same folder whose name the file-name parser reads as the same anime with an earlier
// episode number, and whose sources had an offset. Those are only offered, never applied.
class DanmakuSourceMemory {
    Q_DECLARE_TR_FUNCTIONS(DanmakuSourceMemory)

public:
    explicit DanmakuSourceMemory(LibraryStore& library) : library_(library) {}

    std::optional<QJsonArray> remembered(const QUrl& file) const;
    void remember(const QUrl& file, const QJsonArray& sources);

    struct Previous {
        QUrl file;
        QJsonArray sources;
        // "使用上一集的偏移？（<file>：剧集 +12.4 s，文件 −30.0 s）"
        QString question() const;
    };
    std::optional<Previous> previousEpisode(const QUrl& file) const;

    // Whether a remembered list shifts any source.
    static bool hasOffsets(const QJsonArray& sources);

private:
    LibraryStore& library_;
};
