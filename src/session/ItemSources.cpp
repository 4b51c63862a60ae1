#include "session/ItemSources.h"

#include <QFileInfo>
#include <algorithm>

#include "files/LocalFile.h"
#include "network/Match.h"
#include "session/DanmakuSourceList.h"
#include "session/DanmakuSourceMemory.h"
#include "session/EpisodeLoader.h"
#include "session/PlayingDanmaku.h"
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

ItemSources::ItemSources(const PlayerServices& services, EpisodeLoader* loader, PlayingDanmaku* danmaku,
                         QObject* parent)
    : QObject(parent),
      services_(services),
      loader_(loader),
      danmaku_(danmaku),
      list_(new DanmakuSourceList(services, this)) {
    list_->setFilterSource([this] { return danmaku_->sharedFilter(); });
    connectRoad();
}

void ItemSources::itemChanged(const FileRef& file) {
    // What the user set for the file before comes back, and otherwise the offsets of the
    // episode before are offered.
    list_->reset(file);
    if (!file) {
        return;
    }
    const DanmakuSourceMemory memory(services_.library);
    if (const std::optional<QJsonArray> kept = memory.remembered(file->url())) {
        list_->restore(*kept);
    } else if (const auto previous = memory.previousEpisode(file->url())) {
        list_->offer(previous->sources, previous->question());
    }
}

void ItemSources::connectRoad() {
    connect(
        loader_, &EpisodeLoader::episodeComments, list_,
        [this](qint64 episodeId, const QList<Comment>& comments) {
            const std::optional<Match>& match = loader_->match();
            QString name = match
                               ? QStringLiteral("%1 %2").arg(match->animeTitle, match->episodeTitle).trimmed()
                               : QString();
            if (name.isEmpty()) {
                name = tr("剧集 %1").arg(episodeId);
            }
            list_->setMatchedEpisode(episodeId, name, std::vector<Comment>(comments.begin(), comments.end()));
        });
    // The road's table: the local file beside the video becomes a source. Connected after the
    // road's own handlers, so that the union, once made, stays what the feeder hands over.
    const auto fromRoad = [this](qint64 episodeId, const DanmakuTable& table, EpisodeLoader::Origin origin) {
        if (origin == EpisodeLoader::Origin::localFile && !loader_->localDanmakuName().isEmpty()) {
            const QString name = loader_->localDanmakuName();
            list_->setBesideVideo(name, name, commentsOf(table));
            return;
        }
        // No episode (the user chose none, or the service failed), unless the picture merely
        // came before an episode already known.
        if (episodeId == 0 && !loader_->match()) {
            list_->dropMatchedEpisode();
        }
        // The road handed the feeder its own table: the union, once made, takes its place
        // again (one on its way does so when it comes).
        if (!list_->isBuilding() && list_->table()) {
            danmaku_->setTable(list_->table());
        }
    };
    connect(loader_, &EpisodeLoader::danmakuReady, list_,
            [fromRoad](const FileRef&, qint64 episodeId, const DanmakuTable& table,
                       EpisodeLoader::Origin origin) { fromRoad(episodeId, table, origin); });
    connect(loader_, &EpisodeLoader::danmakuReplaced, list_,
            [fromRoad](qint64 episodeId, const DanmakuTable& table, EpisodeLoader::Origin origin) {
                fromRoad(episodeId, table, origin);
            });
    connect(list_, &DanmakuSourceList::sourceAdded, this, [this](const DanmakuSource& source) {
        if (source.kind == DanmakuSource::Kind::pickedFile) {
            emit localDanmakuLoaded();
        } else {
            emit notice(tr("已添加弹幕来源：%1").arg(source.name));
        }
    });
    // From the current time on: the video goes on, and what is on screen stays.
    // The list's own table, shared: a copy of a long episode's union would hold the GUI thread
    // for milliseconds, a frame's worth on a busy machine.
    connect(list_, &DanmakuSourceList::tableReady, this, [this](const DanmakuTable&, bool byUser) {
        danmaku_->setTable(list_->table());
        if (byUser) {
            emit countNeeded();
        }
    });
    connect(list_, &DanmakuSourceList::sourceFailed, this, &ItemSources::failed);
    // In the log at once, like the other danmaku milestones: a report or a test reads it there.
    connect(list_, &DanmakuSourceList::alignmentApplied, this, [](int index, const QString& description) {
        Omk::logInfo(QStringLiteral("PlaybackSession"),
                     QStringLiteral("弹幕来源 %1 对齐 %2").arg(index + 1).arg(description),
                     QStringLiteral("session/ItemSources.cpp"), __LINE__, QStringLiteral("connectRoad"));
        OmkLogHelper::flush();
    });
    connect(list_, &DanmakuSourceList::settingsChanged, this, &ItemSources::remember);
}

void ItemSources::addFile(const FileRef& file) {
    if (file && loader_->file()) {
        list_->addFile(file);
    }
}

bool ItemSources::addUrls(const QList<QUrl>& urls) {
    if (!loader_->file() || urls.isEmpty() || !std::all_of(urls.begin(), urls.end(), [](const QUrl& url) {
            return url.isLocalFile() && isSourceFile(url);
        })) {
        return false;
    }
    for (const QUrl& url : urls) {
        list_->addFile(LocalFile::make(url));
    }
    return true;
}

void ItemSources::remember() {
    if (const FileRef file = loader_->file()) {
        DanmakuSourceMemory(services_.library).remember(file->url(), list_->remembered());
    }
}
