// The playing item's danmaku sources: fed by the item's road, handed to the feeder as their
// union, remembered per file.
#include <QFileInfo>
#include <algorithm>

#include "files/LocalFile.h"
#include "network/Match.h"
#include "session/DanmakuSourceList.h"
#include "session/DanmakuSourceMemory.h"
#include "session/PlaybackSession.h"
#include "support/OmkLog.h"

namespace {

// The comments of a table, in time order.
std::vector<Comment> commentsOf(const DanmakuTable& table) {
    std::vector<Comment> comments;
    for (const auto& [second, factories] : table) {
        for (const DanmakuFactory& factory : factories) {
            comments.push_back(factory.comment());
        }
    }
    std::stable_sort(comments.begin(), comments.end(),
                     [](const Comment& a, const Comment& b) { return a.time < b.time; });
    return comments;
}

bool isSourceFile(const QUrl& url) {
    const QString suffix = QFileInfo(url.path()).suffix();
    return suffix.compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("json"), Qt::CaseInsensitive) == 0;
}

}  // namespace

void PlaybackSession::connectSources() {
    sources_->setFilterSource([this] { return danmaku_->sharedFilter(); });
    // A new item starts with no source; what the user set for it before comes back, and
    // otherwise the offsets of the episode before are offered.
    connect(this, &PlaybackSession::itemChanged, sources_, [this](const FileRef& file) {
        sources_->reset(file);
        if (!file) {
            return;
        }
        const DanmakuSourceMemory memory(services_.library);
        if (const std::optional<QJsonArray> kept = memory.remembered(file->url())) {
            sources_->restore(*kept);
        } else if (const auto previous = memory.previousEpisode(file->url())) {
            sources_->offer(previous->sources, previous->question());
        }
    });
    connect(loader_, &EpisodeLoader::episodeComments, sources_,
            [this](qint64 episodeId, const QList<Comment>& comments) {
                const std::optional<Match>& match = loader_->match();
                QString name =
                    match ? QStringLiteral("%1 %2").arg(match->animeTitle, match->episodeTitle).trimmed()
                          : QString();
                if (name.isEmpty()) {
                    name = tr("剧集 %1").arg(episodeId);
                }
                sources_->setMatchedEpisode(episodeId, name,
                                            std::vector<Comment>(comments.begin(), comments.end()));
            });
    // The road's table: the local file beside the video becomes a source. Connected after the
    // road's own handlers, so that the union, once made, stays what the feeder hands over.
    const auto fromRoad = [this](qint64 episodeId, const DanmakuTable& table, EpisodeLoader::Origin origin) {
        if (origin == EpisodeLoader::Origin::localFile && !loader_->localDanmakuName().isEmpty()) {
            const QString name = loader_->localDanmakuName();
            sources_->setBesideVideo(name, name, commentsOf(table));
            return;
        }
        // No episode (the user chose none, or the service failed), unless the picture merely
        // came before an episode already known.
        if (episodeId == 0 && !loader_->match()) {
            sources_->dropMatchedEpisode();
        }
        // The road handed the feeder its own table: the union, once made, takes its place
        // again (one on its way does so when it comes).
        if (!sources_->isBuilding() && sources_->table()) {
            danmaku_->setTable(*sources_->table());
        }
    };
    connect(loader_, &EpisodeLoader::danmakuReady, sources_,
            [fromRoad](const FileRef&, qint64 episodeId, const DanmakuTable& table,
                       EpisodeLoader::Origin origin) { fromRoad(episodeId, table, origin); });
    connect(loader_, &EpisodeLoader::danmakuReplaced, sources_,
            [fromRoad](qint64 episodeId, const DanmakuTable& table, EpisodeLoader::Origin origin) {
                fromRoad(episodeId, table, origin);
            });
    connect(sources_, &DanmakuSourceList::sourceAdded, this, [this](const DanmakuSource& source) {
        if (source.kind == DanmakuSource::Kind::pickedFile) {
            emit localDanmakuLoaded();
        } else {
            emit notice(tr("已添加弹幕来源：%1").arg(source.name));
        }
    });
    // From the current time on: the video goes on, and what is on screen stays.
    connect(sources_, &DanmakuSourceList::tableReady, this, [this](const DanmakuTable& table, bool byUser) {
        danmaku_->setTable(table);
        if (byUser) {
            countDanmaku();
        }
    });
    connect(sources_, &DanmakuSourceList::sourceFailed, this, &PlaybackSession::failed);
    // In the log at once, like the other danmaku milestones: a report or a test reads it there.
    connect(sources_, &DanmakuSourceList::alignmentApplied, this, [](int index, const QString& description) {
        Omk::logInfo(QStringLiteral("PlaybackSession"),
                     QStringLiteral("弹幕来源 %1 对齐 %2").arg(index + 1).arg(description),
                     QStringLiteral("session/PlaybackSessionSources.cpp"), __LINE__,
                     QStringLiteral("connectSources"));
        OmkLogHelper::flush();
    });
    connect(sources_, &DanmakuSourceList::settingsChanged, this, &PlaybackSession::rememberSources);
}

void PlaybackSession::addDanmakuFile(const FileRef& file) {
    if (file && item()) {
        sources_->addFile(file);
    }
}

bool PlaybackSession::addDanmakuSources(const QList<QUrl>& urls) {
    if (!item() || urls.isEmpty() || !std::all_of(urls.begin(), urls.end(), [](const QUrl& url) {
            return url.isLocalFile() && isSourceFile(url);
        })) {
        return false;
    }
    for (const QUrl& url : urls) {
        sources_->addFile(LocalFile::make(url));
    }
    return true;
}

void PlaybackSession::rememberSources() {
    if (const FileRef file = item()) {
        DanmakuSourceMemory(services_.library).remember(file->url(), sources_->remembered());
    }
}
