/*
 * Presents one LibraryContent as a tree of two levels. Each index carries its place in internalId:
 * 0 for a top row, the parent's row + 1 for an episode, so parent() and episode() need no lookup
 * table. The continue row, when there is one, takes top row 0 and moves the series down by one, a
 * shift that each conversion between rows and content_.series has to apply. Since ids encode
 * positions, content_ is replaced only inside a model reset; setLength() changes values in place
 * and leaves the rows as they are.
 */
#include "library/LibraryModel.h"

#include <QCoreApplication>

#include "network/EpisodeType.h"

LibraryModel::LibraryModel(QObject* parent) : QAbstractItemModel(parent) {}

QString LibraryModel::typeText(const QString& type) {
    switch (episodeTypeFromText(type)) {
        case EpisodeType::tvSeries:
            return QCoreApplication::translate("LibraryModel", "TV动画");
        case EpisodeType::tvSpecial:
            return QCoreApplication::translate("LibraryModel", "TV特别篇");
        case EpisodeType::ova:
            return QCoreApplication::translate("LibraryModel", "OVA");
        case EpisodeType::movie:
            return QCoreApplication::translate("LibraryModel", "剧场版");
        case EpisodeType::musicvideo:
            return QCoreApplication::translate("LibraryModel", "音乐视频");
        case EpisodeType::web:
            return QCoreApplication::translate("LibraryModel", "网络放送");
        case EpisodeType::other:
            return QCoreApplication::translate("LibraryModel", "其他");
        case EpisodeType::jpMovie:
            return QCoreApplication::translate("LibraryModel", "电影");
        case EpisodeType::jpDrama:
            return QCoreApplication::translate("LibraryModel", "电视剧");
        // Leaves the switch for the empty text below, which DetailRole takes as a sign to show the
        // episode count alone.
        case EpisodeType::unknown:
            break;
    }
    return {};
}

void LibraryModel::setContent(LibraryContent content) {
    // The reset tells views to drop their indexes, whose ids would otherwise point at other rows
    // once the series or the continue row change. Pointers from seriesAt() and episode() point
    // into content_ and end here too.
    beginResetModel();
    content_ = std::move(content);
    endResetModel();
}

void LibraryModel::setLength(const QUrl& url, double seconds) {
    const int offset = hasContinue() ? 1 : 0;
    const auto update = [&](QList<LibraryEpisode>& episodes, int topRow) {
        // Goes through the whole list without stopping at the first hit, and runs for the continue
        // list as well as each series, because one file can be shown in several rows.
        for (qsizetype row = 0; row < episodes.size(); ++row) {
            LibraryEpisode& e = episodes[row];
            // An unchanged length emits nothing, so views are not asked to repaint for it.
            if (e.item.url == url && e.item.length != seconds) {
                e.item.length = seconds;
                const QModelIndex changed = index(int(row), 0, index(topRow, 0));
                emit dataChanged(changed, changed, {LengthRole});
            }
        }
    };
    if (hasContinue()) {
        update(content_.continueWatching, 0);
    }
    for (qsizetype s = 0; s < content_.series.size(); ++s) {
        update(content_.series[s].episodes, int(s) + offset);
    }
}

const LibrarySeries* LibraryModel::seriesAt(int topRow) const {
    // With a continue row, top row 0 becomes -1 and gives null, and top row 3 becomes series 2;
    // without one, the row is the series' position.
    const int row = topRow - (hasContinue() ? 1 : 0);
    return row >= 0 && row < content_.series.size() ? &content_.series[row] : nullptr;
}

QModelIndex LibraryModel::seriesIndex(const QString& key) const {
    for (qsizetype i = 0; i < content_.series.size(); ++i) {
        if (content_.series[i].key == key) {
            return index(static_cast<int>(i) + (hasContinue() ? 1 : 0), 0);
        }
    }
    return {};
}

QString LibraryModel::seriesFolder(const QString& key) const {
    for (const LibrarySeries& series : content_.series) {
        if (series.key == key) {
            return series.folder;
        }
    }
    return {};
}

QModelIndex LibraryModel::continueIndex() const {
    return hasContinue() ? index(0, 0) : QModelIndex();
}

const LibraryEpisode* LibraryModel::episode(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() == 0) {
        return nullptr;
    }
    // Undoes the + 1 from index(): id 3 means top row 2, which is series 1 when the continue row
    // is there and series 2 when it is not.
    const int top = static_cast<int>(index.internalId()) - 1;
    if (top == 0 && hasContinue()) {
        return index.row() < content_.continueWatching.size() ? &content_.continueWatching[index.row()]
                                                              : nullptr;
    }
    const LibrarySeries* series = seriesAt(top);
    return series && index.row() < series->episodes.size() ? &series->episodes[index.row()] : nullptr;
}

QList<QUrl> LibraryModel::playListFrom(const QModelIndex& index) const {
    const LibraryEpisode* start = episode(index);
    if (!start) {
        return {};
    }
    // From the continue row too: the rest of the episode's own series follows it.
    const LibrarySeries* series = nullptr;
    for (const LibrarySeries& candidate : content_.series) {
        // The title only narrows the search, as two series can share one; the file's key below
        // decides which of them holds the episode.
        if (candidate.title == start->seriesTitle) {
            for (const LibraryEpisode& e : candidate.episodes) {
                if (e.item.urlKey == start->item.urlKey) {
                    series = &candidate;
                    break;
                }
            }
        }
        if (series) {
            break;
        }
    }
    // The chosen file comes first even when it is a duplicate, or when no series is found for it.
    QList<QUrl> urls{start->item.url};
    if (!series) {
        return urls;
    }
    bool after = false;
    for (const LibraryEpisode& e : series->episodes) {
        // Tested before after is updated below, so the chosen file, already in the list, is not
        // added again. With episodes 1, 2, 3 and a second file of 2 at the end, starting at 2
        // gives 2, 3; starting at that second file gives it alone.
        if (after && !e.duplicate) {
            urls.append(e.item.url);
        }
        after = after || e.item.urlKey == start->item.urlKey;
    }
    return urls;
}

QModelIndex LibraryModel::index(int row, int column, const QModelIndex& parent) const {
    // rowCount() is 0 below an episode, so this check also keeps a third level from being made.
    if (column != 0 || row < 0 || row >= rowCount(parent)) {
        return {};
    }
    // A top row has id 0; an episode carries its top row + 1.
    return createIndex(row, column, parent.isValid() ? quintptr(parent.row() + 1) : quintptr(0));
}

QModelIndex LibraryModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0) {
        return {};
    }
    // The parent is a top row, so it gets id 0, the same id index() gives it; otherwise the two
    // indexes would not compare equal.
    return createIndex(static_cast<int>(child.internalId()) - 1, 0, quintptr(0));
}

int LibraryModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return static_cast<int>(content_.series.size()) + (hasContinue() ? 1 : 0);
    }
    // Episodes have no children, and by Qt's convention only column 0 of a row has any.
    if (parent.internalId() != 0 || parent.column() != 0) {
        return 0;
    }
    if (parent.row() == 0 && hasContinue()) {
        return static_cast<int>(content_.continueWatching.size());
    }
    const LibrarySeries* series = seriesAt(parent.row());
    return series ? static_cast<int>(series->episodes.size()) : 0;
}

int LibraryModel::columnCount(const QModelIndex&) const {
    return 1;
}

Qt::ItemFlags LibraryModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Spares views from asking for an episode's children; it has to agree with rowCount(), which
    // gives 0 for them.
    if (index.internalId() != 0) {
        flags |= Qt::ItemNeverHasChildren;
    }
    return flags;
}

QVariant LibraryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    if (index.internalId() != 0) {
        const LibraryEpisode* e = episode(index);
        // Id 1 is the first top row, which is the continue list only while that list has entries;
        // otherwise it is the first series.
        const bool inContinue = index.internalId() == 1 && hasContinue();
        return e ? episodeData(*e, inContinue, role) : QVariant();
    }
    // Row 0 has no LibrarySeries behind it, so it is answered here, before seriesAt() would return
    // null for it.
    if (index.row() == 0 && hasContinue()) {
        switch (role) {
            case Qt::DisplayRole:
                return QCoreApplication::translate("LibraryModel", "继续观看");
            case KindRole:
                return int(Kind::continueWatching);
            default:
                return {};
        }
    }
    const LibrarySeries* series = seriesAt(index.row());
    if (!series) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
            return series->title;
        case Qt::ToolTipRole:
            return series->folder.isEmpty() ? series->title
                                            : series->title + QLatin1Char('\n') + series->folder;
        case KindRole:
            return int(Kind::series);
        case DetailRole: {
            // %n is filled in from the last argument. The count takes in specials and duplicates,
            // so 12 episodes and one second release show as 13.
            const QString count =
                QCoreApplication::translate("LibraryModel", "%n 集", nullptr, int(series->episodes.size()));
            if (!series->matched) {
                return QCoreApplication::translate("LibraryModel", "未匹配 · %1").arg(count);
            }
            const QString type = typeText(series->type);
            return type.isEmpty() ? count : type + QStringLiteral(" · ") + count;
        }
        case TypeRole:
            return typeText(series->type);
        case MatchedRole:
            return series->matched;
        case KeyRole:
            return series->key;
        default:
            return {};
    }
}

QVariant LibraryModel::episodeData(const LibraryEpisode& e, bool inContinue, int role) const {
    switch (role) {
        case Qt::DisplayRole:
            return e.title;
        case Qt::ToolTipRole:
            return e.item.url.toLocalFile();
        case KindRole:
            return int(Kind::episode);
        case UrlRole:
            return e.item.url;
        case ProgressRole:
            return e.item.progress.value_or(0);
        case ProgressStateRole:
            return int(e.progress());
        case LengthRole:
            return e.item.length;
        case DetailRole:
            // The continue list mixes episodes of several series, so the series is named there;
            // under its own series the file name says more.
            return inContinue ? e.seriesTitle : e.item.url.fileName();
        case MatchedRole:
            // A match that is not an episode counts as unmatched here, so having some match is not
            // enough.
            return e.item.match && e.item.match->isEpisode();
        case DuplicateRole:
            return e.duplicate;
        case SpecialRole:
            return e.special;
        case StampRole:
            // Changes when either the size or the time does: 1000 bytes modified at 5000 ms gives
            // "1000-5000".
            return QStringLiteral("%1-%2").arg(e.item.size).arg(e.item.modifiedMSecs);
        default:
            return {};
    }
}
